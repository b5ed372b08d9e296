// Where the register's records live: blocks of many nodes each, taken from
// the heap as the register grows and given back all at once when the pool
// goes. A node handed back (a deleted leaf) is reused by the next take, so a
// register that is filled and emptied again does not grow.
//
// take() never throws: when the heap has no block to give it returns empty,
// and the pool is as it was. The pool only holds memory; what a node means is
// the tree's business, and the nodes are not destroyed one by one (a node is
// a plain structure with nothing to release).
#ifndef STUDENT_REGISTER_REGISTER_NODE_POOL_H_
#define STUDENT_REGISTER_REGISTER_NODE_POOL_H_

#include <cstddef>

struct StudentNode;

class NodePool {
 public:
  NodePool() = default;
  ~NodePool();

  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Room for one node, to be constructed in place; empty when the heap is
  // spent.
  StudentNode* take();
  // Takes back a node that no longer belongs to the tree.
  void giveBack(StudentNode* node);

 private:
  struct Block;

  // Blocks double from the first size to the largest, so a small register
  // costs little and a large one wastes at most one partly used block.
  static constexpr std::size_t kFirstBlockNodes = 64;
  static constexpr std::size_t kLargestBlockNodes = 8192;

  bool addBlock();

  Block* newest = nullptr;
  std::size_t usedInNewest = 0;
  // Given-back nodes, chained through their left links.
  StudentNode* reusable = nullptr;
};

#endif  // STUDENT_REGISTER_REGISTER_NODE_POOL_H_
