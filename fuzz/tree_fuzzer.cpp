// libFuzzer target: the register's own operations, read from the bytes, done
// to the register and to the plain reference side by side. Each answer must
// be the reference's byte for byte, and so must each listing, of the whole
// tree or of a subtree; at the end the tree must obey the ordering rule with
// its index agreeing node for node. IDs come from a small range, so that
// equal IDs, and the index's handling of them, are the common case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "register/student_tree.h"
#include "tests/console_capture.h"
#include "tests/reference_tree.h"

namespace {

// The input as a stream of bytes; zeros once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool left() const { return at_ < size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Mostly -8..15; the two ends of the 32-bit range now and then.
std::int32_t idFrom(std::uint8_t byte) {
  if (byte == 0xff) return std::numeric_limits<std::int32_t>::max();
  if (byte == 0xfe) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(byte % 24) - 8;
}

std::int32_t phoneFrom(Bytes& bytes) {
  const int high = bytes.next();
  return high * 256 + bytes.next() - 1000;
}

void require(bool holds) {
  if (!holds) std::abort();
}

// One operation from the bytes; both sides must answer alike.
void step(Bytes& bytes, int number, StudentTree& tree, ReferenceTree& reference) {
  const std::uint8_t operation = bytes.next();
  const std::uint8_t idByte = bytes.next();
  const std::int32_t id = idFrom(idByte);
  switch (operation % 8) {
    case 0:
    case 1:
    case 2: {
      const std::int32_t phone = phoneFrom(bytes);
      const std::string first = "F" + std::to_string(number);
      const std::string last = lastNameFor(first, operation >> 3);
      reference.insert(id, phone, first + last);
      require(talk([&] { tree.insert(id, phone, first.c_str(), last.c_str()); }).empty());
      break;
    }
    case 3:
      require(talk([&] { tree.remove(id); }) == reference.remove(id));
      break;
    case 4:
      require(talk([&] { tree.find(id); }) == reference.find(id));
      break;
    case 5: {
      const std::int32_t phone = phoneFrom(bytes);
      const std::string first = "U" + std::to_string(number);
      const std::string last = lastNameFor(first, operation >> 3);
      const std::string answers = first + " " + last + " " + std::to_string(phone) + "\n";
      require(talk([&] { tree.update(id); }, answers) == reference.update(id, phone, first, last));
      break;
    }
    default: {
      // The ID byte picks the order, the operation byte how deep the subtree
      // lies, the next byte its way down.
      const int order = idByte % 3;
      const Way way{static_cast<unsigned>(operation >> 3) % 9, bytes.next()};
      require(listing(tree, order, follow(tree.top(), way)) ==
              ReferenceTree::listing(order, follow(reference.top(), way)));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  StudentTree tree;
  ReferenceTree reference;
  for (int number = 0; bytes.left(); ++number) step(bytes, number, tree, reference);
  require(tree.isWellFormed());
  for (int order = 0; order < 3; ++order) {
    require(listing(tree, order, tree.top()) == ReferenceTree::listing(order, reference.top()));
  }
  return 0;
}
