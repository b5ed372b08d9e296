#include "register/node_pool.h"

#include <algorithm>
#include <new>

#include "register/student_tree.h"

// A block's header; its nodes follow it directly.
struct NodePool::Block {
  Block* older;
  std::size_t capacity;

  StudentNode* nodes() {
    static_assert(sizeof(Block) % alignof(StudentNode) == 0,
                  "nodes right after a block's header must be aligned");
    return reinterpret_cast<StudentNode*>(this + 1);
  }
};

NodePool::~NodePool() {
  while (newest != nullptr) {
    Block* older = newest->older;
    ::operator delete(newest);
    newest = older;
  }
}

StudentNode* NodePool::take() {
  if (reusable != nullptr) {
    StudentNode* node = reusable;
    reusable = node->left;
    return node;
  }
  if ((newest == nullptr || usedInNewest == newest->capacity) && !addBlock()) return nullptr;
  return newest->nodes() + usedInNewest++;
}

void NodePool::giveBack(StudentNode* node) {
  node->left = reusable;
  reusable = node;
}

bool NodePool::addBlock() {
  const std::size_t capacity =
      newest == nullptr ? kFirstBlockNodes : std::min(2 * newest->capacity, kLargestBlockNodes);
  void* memory = ::operator new(sizeof(Block) + capacity * sizeof(StudentNode), std::nothrow);
  if (memory == nullptr) return false;
  newest = new (memory) Block{newest, capacity};
  usedInNewest = 0;
  return true;
}
