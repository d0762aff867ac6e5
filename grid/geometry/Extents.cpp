// The extent arrays: storage, resizing with its three errors, and the block
// segment tree that answers the layout's range queries (the tree is a cache of
// the values; every query gives exactly what a walk over the values would).
#include "grid/geometry/Extents.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "grid/GridTypes.h"

namespace tavo {

namespace {
// Below every reachable running sum (at most 2^27 entries of 2^32 each).
constexpr int64_t NegInf = INT64_MIN / 4;
}  // namespace

// ---------------------------------------------------------------- storage

void TExtentArray::Set(int32_t Index, int32_t Value) {
    values_[static_cast<size_t>(Index)] = Value;
    // RefreshLeaf recomputes the block from values_, so the new value has to be stored before this
    // call. Without a tree there is nothing to keep in step; the next query that needs one builds
    // it.
    if (!tree_.empty()) RefreshLeaf(Index / BlockSize);
}

void TExtentArray::Splice(int32_t Index, int64_t Amount, int32_t Value) {
    const int32_t oldCount = Count();
    auto at = values_.begin() + Index;
    if (Amount > 0) {
        // std::vector grows its capacity geometrically, so appending one entry at a
        // time costs amortised O(1) copies.
        values_.insert(at, static_cast<size_t>(Amount), Value);
    } else if (Amount < 0) {
        // Entries are erased from Index on, and the tail is then cut if too few could go. With 10
        // entries, Index 8 and Amount -5, only entries 8 and 9 can be erased, leaving 8, so the
        // resize drops 5 to 7 as well and 5 remain.
        int64_t newCount = static_cast<int64_t>(values_.size()) + Amount;
        int64_t eraseEnd = std::min<int64_t>(static_cast<int64_t>(values_.size()), Index - Amount);
        values_.erase(at, values_.begin() + eraseEnd);
        if (static_cast<int64_t>(values_.size()) > newCount) values_.resize(static_cast<size_t>(newCount));
    }
    // An empty vector is what Exists() reports as absent, so its spare capacity is given up too.
    if (values_.empty()) values_.shrink_to_fit();
    // A change at the end (a count that grows or shrinks by a few entries) touches
    // only the last blocks: their leaves are refreshed in place while the tree still
    // has room for them. Anything else rebuilds the tree at the next query.
    const bool atEnd = Amount > 0 ? Index == oldCount : Index >= Count();
    // An insertion or removal in the middle shifts entries across block borders, which makes every
    // later leaf stale. Clearing the tree marks it as not built.
    if (tree_.empty() || !atEnd) {
        tree_.clear();
        return;
    }
    const int32_t oldBlocks = (oldCount + BlockSize - 1) / BlockSize;
    const int32_t newBlocks = (Count() + BlockSize - 1) / BlockSize;
    // The last block both sizes share may be partly filled, so refreshing starts there. Growing
    // from 100 to 130 entries takes 2 blocks to 3 and refreshes leaves 1 and 2. Shrinking from 130
    // to 60 refreshes leaves 0 to 2, and the two now past the end become empty nodes.
    const int32_t first = std::max(std::min(oldBlocks, newBlocks) - 1, 0), last = std::max(oldBlocks, newBlocks);
    // The tree has leafBase_ leaf slots, so a block beyond them has nowhere to go without a
    // rebuild.
    if (Count() == 0 || static_cast<size_t>(newBlocks) > leafBase_ || last - first > MaxBlocksRefreshed) {
        tree_.clear();
        return;
    }
    for (int32_t b = first; b < last; ++b) RefreshLeaf(b);
}

// ---------------------------------------------------------------- the tree

TExtentArray::TNode TExtentArray::LeafOf(int32_t Block) const {
    TNode n;
    int32_t lo = Block * BlockSize;
    int32_t hi = std::min(Count(), lo + BlockSize);
    // A block past the end yields a node of Length 0, the mark by which Combine and the descents
    // skip it.
    if (lo >= hi) {
        n.MaxPrefix = n.MaxSuffix = NegInf;
        n.MaxValue = INT32_MIN;
        return n;
    }
    n.Length = hi - lo;
    n.MaxValue = INT32_MIN;
    n.MaxPrefix = NegInf;
    // Prefixes and suffixes hold at least one entry, so NegInf is always replaced here. Entries
    // -5, 10, -20 with step 1 run -4, 7, -12 from the left, giving MaxPrefix 7; from the right
    // they run -19, -8, -12, giving MaxSuffix -8. Sum stays free of the step at -15.
    int64_t run = 0;
    for (int32_t i = lo; i < hi; ++i) {
        int32_t v = values_[static_cast<size_t>(i)];
        n.Sum += v;
        n.MaxValue = std::max(n.MaxValue, v);
        run += int64_t{v} + step_;
        n.MaxPrefix = std::max(n.MaxPrefix, run);
    }
    n.MaxSuffix = NegInf;
    run = 0;
    for (int32_t i = hi - 1; i >= lo; --i) {
        run += int64_t{values_[static_cast<size_t>(i)]} + step_;
        n.MaxSuffix = std::max(n.MaxSuffix, run);
    }
    return n;
}

// A must be the run directly left of B, since prefixes and suffixes depend on order. Returning the
// other node when one is empty also keeps NegInf out of the additions.
TExtentArray::TNode TExtentArray::Combine(const TNode& A, const TNode& B) const {
    if (A.Length == 0) return B;
    if (B.Length == 0) return A;
    TNode r;
    r.Length = A.Length + B.Length;
    r.Sum = A.Sum + B.Sum;
    r.MaxValue = std::max(A.MaxValue, B.MaxValue);
    int64_t aTotal = A.Sum + int64_t{A.Length} * step_;
    int64_t bTotal = B.Sum + int64_t{B.Length} * step_;
    // The best prefix either ends inside A or takes all of A and continues into B; the suffix
    // mirrors this. The totals add the step once per entry because Sum leaves it out.
    r.MaxPrefix = std::max(A.MaxPrefix, aTotal + B.MaxPrefix);
    r.MaxSuffix = std::max(B.MaxSuffix, bTotal + A.MaxSuffix);
    return r;
}

void TExtentArray::Build(int32_t Step) const {
    step_ = Step;
    int32_t blocks = (Count() + BlockSize - 1) / BlockSize;
    // The leaf count is rounded up to a power of two so that node k has children 2k and 2k + 1.
    // Five blocks give leafBase_ 8: the root is node 1, the leaves are nodes 8 to 15, and node 0
    // is unused.
    leafBase_ = std::bit_ceil(static_cast<size_t>(std::max(blocks, 1)));
    TNode empty;
    empty.MaxPrefix = empty.MaxSuffix = NegInf;
    empty.MaxValue = INT32_MIN;
    tree_.assign(2 * leafBase_, empty);
    for (int32_t b = 0; b < blocks; ++b) tree_[leafBase_ + static_cast<size_t>(b)] = LeafOf(b);
    // Children have higher numbers than their parent, so counting down finds both ready. With a
    // single leaf the loop does not run, because that leaf is already the root.
    for (size_t k = leafBase_ - 1; k >= 1; --k) tree_[k] = Combine(tree_[2 * k], tree_[2 * k + 1]);
}

// MaxPrefix and MaxSuffix have the step worked into them, so a query with another step rebuilds
// the whole tree. Callers that alternate between steps on one array pay for that each time.
void TExtentArray::EnsureStep(int32_t Step) const {
    if (tree_.empty() || Step != step_) Build(Step);
}

// Enough for queries that read only Sum or MaxValue, which hold for whatever step the tree was
// built with.
void TExtentArray::EnsureBuilt() const {
    if (tree_.empty()) Build(step_);
}

void TExtentArray::RefreshLeaf(int32_t Block) const {
    size_t k = leafBase_ + static_cast<size_t>(Block);
    tree_[k] = LeafOf(Block);
    // Only the ancestors of the leaf depend on it, so one path up to the root is recombined.
    for (k >>= 1; k >= 1; k >>= 1) tree_[k] = Combine(tree_[2 * k], tree_[2 * k + 1]);
}

// Node covers blocks NodeLo .. NodeHi - 1. Nodes are visited left to right, and Acc holds the
// running position just before the current one. When a block is returned, Acc stands at its start,
// which lets the caller go on entry by entry.
int32_t TExtentArray::DescendFirstPast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom,
                                       int32_t BlockTo, int64_t& Acc, int64_t Target) const {
    if (NodeHi <= BlockFrom || BlockTo <= NodeLo) return -1;
    const TNode& n = tree_[Node];
    if (n.Length == 0) return -1;
    if (BlockFrom <= NodeLo && NodeHi <= BlockTo) {
        // The test uses MaxPrefix rather than the total because negative entries can bring the
        // position back down after it has passed Target. With Acc 100 and Target 150, a node with
        // MaxPrefix 60 and total 30 holds the answer although it ends at 130; with MaxPrefix 40 it
        // is skipped and Acc becomes 130.
        if (Acc + n.MaxPrefix <= Target) {
            Acc += n.Sum + int64_t{n.Length} * step_;
            return -1;
        }
        if (NodeHi - NodeLo == 1) return NodeLo;
    }
    // Reached when the node is only partly in range or holds the crossing. A leaf that overlaps
    // the range is wholly inside it, so the recursion never splits a single block.
    int32_t mid = NodeLo + (NodeHi - NodeLo) / 2;
    int32_t r = DescendFirstPast(2 * Node, NodeLo, mid, BlockFrom, BlockTo, Acc, Target);
    if (r >= 0) return r;
    return DescendFirstPast(2 * Node + 1, mid, NodeHi, BlockFrom, BlockTo, Acc, Target);
}

// Mirror of DescendFirstPast: the right child goes first, MaxSuffix decides, and Acc sums what
// lies to the right of the node.
int32_t TExtentArray::DescendLastPast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom,
                                      int32_t BlockTo, int64_t& Acc, int64_t Target) const {
    if (NodeHi <= BlockFrom || BlockTo <= NodeLo) return -1;
    const TNode& n = tree_[Node];
    if (n.Length == 0) return -1;
    if (BlockFrom <= NodeLo && NodeHi <= BlockTo) {
        if (Acc + n.MaxSuffix <= Target) {
            Acc += n.Sum + int64_t{n.Length} * step_;
            return -1;
        }
        if (NodeHi - NodeLo == 1) return NodeLo;
    }
    int32_t mid = NodeLo + (NodeHi - NodeLo) / 2;
    int32_t r = DescendLastPast(2 * Node + 1, mid, NodeHi, BlockFrom, BlockTo, Acc, Target);
    if (r >= 0) return r;
    return DescendLastPast(2 * Node, NodeLo, mid, BlockFrom, BlockTo, Acc, Target);
}

int32_t TExtentArray::DescendFirstAtLeast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom,
                                          int32_t BlockTo, int32_t Threshold) const {
    if (NodeHi <= BlockFrom || BlockTo <= NodeLo) return -1;
    const TNode& n = tree_[Node];
    // MaxValue bounds the whole node, so a low one rules it out even when only part is in range. A
    // high one may come from a block outside the range, which is why a left child can still answer
    // -1 and the right child is tried.
    if (n.Length == 0 || n.MaxValue < Threshold) return -1;
    if (NodeHi - NodeLo == 1) return NodeLo;
    int32_t mid = NodeLo + (NodeHi - NodeLo) / 2;
    int32_t r = DescendFirstAtLeast(2 * Node, NodeLo, mid, BlockFrom, BlockTo, Threshold);
    if (r >= 0) return r;
    return DescendFirstAtLeast(2 * Node + 1, mid, NodeHi, BlockFrom, BlockTo, Threshold);
}

int32_t TExtentArray::DescendLastAtLeast(size_t Node, int32_t NodeLo, int32_t NodeHi, int32_t BlockFrom,
                                         int32_t BlockTo, int32_t Threshold) const {
    if (NodeHi <= BlockFrom || BlockTo <= NodeLo) return -1;
    const TNode& n = tree_[Node];
    if (n.Length == 0 || n.MaxValue < Threshold) return -1;
    if (NodeHi - NodeLo == 1) return NodeLo;
    int32_t mid = NodeLo + (NodeHi - NodeLo) / 2;
    // Right before left, so that the highest matching block is found first.
    int32_t r = DescendLastAtLeast(2 * Node + 1, mid, NodeHi, BlockFrom, BlockTo, Threshold);
    if (r >= 0) return r;
    return DescendLastAtLeast(2 * Node, NodeLo, mid, BlockFrom, BlockTo, Threshold);
}

// Adds up the first End entries: whole blocks from the tree, the rest one by one. End 200 means
// blocks 0 to 2 plus entries 192 to 199.
int64_t TExtentArray::PrefixSum(int32_t End) const {
    int32_t block = End / BlockSize;
    int64_t s = 0;
    if (block > 0) {
        EnsureBuilt();
        size_t l = leafBase_, r = leafBase_ + static_cast<size_t>(block);
        // Walks the half-open leaf range l .. r - 1 upwards, taking a node whenever its parent
        // would reach outside the range. With leafBase_ 4 and 3 blocks, l = 4 and r = 7 take node
        // 6 (block 2) and then node 2 (blocks 0 and 1).
        while (l < r) {
            if (l & 1) s += tree_[l++].Sum;
            if (r & 1) s += tree_[--r].Sum;
            l >>= 1;
            r >>= 1;
        }
    }
    for (int32_t i = block * BlockSize; i < End; ++i) s += values_[static_cast<size_t>(i)];
    return s;
}

// ---------------------------------------------------------------- queries

namespace {
// Clips From .. To - 1 to 0 .. Count - 1, keeping From <= To.
void Clip(int32_t& From, int32_t& To, int32_t Count) {
    To = std::min(To, Count);
    From = std::max(From, 0);
    // An inverted or out-of-reach range becomes empty at To. With 10 entries, 12 .. 20 turns into
    // 10 .. 10, so a forward search answers 10 and a backward one 9.
    if (From > To) From = To;
}
}  // namespace

int64_t TExtentArray::Sum(int32_t From, int32_t To) const {
    Clip(From, To, Count());
    if (From >= To) return 0;
    // A short range is cheaper to add directly and does not cause a tree to be built.
    if (To - From <= BlockSize) {
        int64_t s = 0;
        for (int32_t i = From; i < To; ++i) s += values_[static_cast<size_t>(i)];
        return s;
    }
    return PrefixSum(To) - PrefixSum(From);
}

// For example, Base 10, entries of 20, Step 1 and Target 40 reach 31 and then 52, so the second
// entry is the answer. The scans and the descent share acc, so they must run strictly from left to
// right.
int32_t TExtentArray::FirstPast(int32_t From, int32_t To, int64_t Base, int64_t Target, int32_t Step) const {
    Clip(From, To, Count());
    int64_t acc = Base;
    auto scan = [&](int32_t lo, int32_t hi) {
        for (int32_t i = lo; i < hi; ++i) {
            acc += int64_t{values_[static_cast<size_t>(i)]} + Step;
            if (acc > Target) return i;
        }
        return -1;
    };
    // Only blocks lying wholly in the range may be answered by the tree. From 10 to 200 gives
    // blocks 1 and 2, with entries 10 to 63 and 192 to 199 scanned; from 10 to 100 contains no
    // whole block and is scanned throughout.
    int32_t firstBlock = (From + BlockSize - 1) / BlockSize, lastBlock = To / BlockSize;
    if (firstBlock >= lastBlock) {
        int32_t r = scan(From, To);
        return r >= 0 ? r : To;
    }
    int32_t r = scan(From, firstBlock * BlockSize);
    if (r >= 0) return r;
    // Done only after the leading scan has failed, so a hit near From costs no build.
    EnsureStep(Step);
    int32_t b = DescendFirstPast(1, 0, static_cast<int32_t>(leafBase_), firstBlock, lastBlock, acc, Target);
    // The descent left acc at the start of block b, and its MaxPrefix promises a crossing, so this
    // scan finds an entry.
    if (b >= 0) return scan(b * BlockSize, b * BlockSize + BlockSize);
    r = scan(lastBlock * BlockSize, To);
    return r >= 0 ? r : To;
}

// Counts back from To. With entries of 20, Step 1 and Target 50 the sums are 21, 42 and 63, so the
// third entry from the end is the answer.
int32_t TExtentArray::LastPast(int32_t From, int32_t To, int64_t Target, int32_t Step) const {
    Clip(From, To, Count());
    int64_t acc = 0;
    auto scan = [&](int32_t lo, int32_t hi) {
        for (int32_t i = hi - 1; i >= lo; --i) {
            acc += int64_t{values_[static_cast<size_t>(i)]} + Step;
            if (acc > Target) return i;
        }
        return -1;
    };
    int32_t firstBlock = (From + BlockSize - 1) / BlockSize, lastBlock = To / BlockSize;
    if (firstBlock >= lastBlock) {
        int32_t r = scan(From, To);
        return r >= 0 ? r : From - 1;
    }
    // The part after the last whole block comes first here, since acc has to grow from right to
    // left.
    int32_t r = scan(lastBlock * BlockSize, To);
    if (r >= 0) return r;
    EnsureStep(Step);
    int32_t b = DescendLastPast(1, 0, static_cast<int32_t>(leafBase_), firstBlock, lastBlock, acc, Target);
    if (b >= 0) return scan(b * BlockSize, b * BlockSize + BlockSize);
    r = scan(From, firstBlock * BlockSize);
    return r >= 0 ? r : From - 1;
}

int32_t TExtentArray::FirstAtLeast(int32_t From, int32_t To, int32_t Threshold) const {
    Clip(From, To, Count());
    auto scan = [&](int32_t lo, int32_t hi) {
        for (int32_t i = lo; i < hi; ++i)
            if (values_[static_cast<size_t>(i)] >= Threshold) return i;
        return -1;
    };
    int32_t firstBlock = (From + BlockSize - 1) / BlockSize, lastBlock = To / BlockSize;
    if (firstBlock >= lastBlock) {
        int32_t r = scan(From, To);
        return r >= 0 ? r : To;
    }
    int32_t r = scan(From, firstBlock * BlockSize);
    if (r >= 0) return r;
    // Entries are compared without a step, so a tree built for any step will do.
    EnsureBuilt();
    int32_t b = DescendFirstAtLeast(1, 0, static_cast<int32_t>(leafBase_), firstBlock, lastBlock, Threshold);
    if (b >= 0) return scan(b * BlockSize, b * BlockSize + BlockSize);
    r = scan(lastBlock * BlockSize, To);
    return r >= 0 ? r : To;
}

int32_t TExtentArray::LastAtLeast(int32_t From, int32_t To, int32_t Threshold) const {
    Clip(From, To, Count());
    auto scan = [&](int32_t lo, int32_t hi) {
        for (int32_t i = hi - 1; i >= lo; --i)
            if (values_[static_cast<size_t>(i)] >= Threshold) return i;
        return -1;
    };
    int32_t firstBlock = (From + BlockSize - 1) / BlockSize, lastBlock = To / BlockSize;
    if (firstBlock >= lastBlock) {
        int32_t r = scan(From, To);
        return r >= 0 ? r : From - 1;
    }
    // Searched from the end, so the order is trailing part, whole blocks, leading part; the first
    // hit is the highest index.
    int32_t r = scan(lastBlock * BlockSize, To);
    if (r >= 0) return r;
    EnsureBuilt();
    int32_t b = DescendLastAtLeast(1, 0, static_cast<int32_t>(leafBase_), firstBlock, lastBlock, Threshold);
    if (b >= 0) return scan(b * BlockSize, b * BlockSize + BlockSize);
    r = scan(From, firstBlock * BlockSize);
    return r >= 0 ? r : From - 1;
}

// ---------------------------------------------------------------- counted-array helpers

namespace {
// All checks come before Splice, which makes none itself, so a throw leaves the array as it was.
// An Amount of 0 returns ahead of them, even with an Index out of range. Amount is 64-bit so that
// SetExtentCount can pass the difference of two 32-bit counts without overflow.
void ResizeBy(TExtentArray& Array, int32_t Index, int64_t Amount, int32_t Default) {
    if (Amount == 0) return;
    int32_t oldCount = Array.Count();
    if (Index < 0 || Index > oldCount) throw EInvalidGridOperation(SIndexOutOfRange);
    int64_t newCount = int64_t{oldCount} + Amount;
    if (newCount < 0) throw EInvalidGridOperation(STooManyDeleted);
    if (newCount > MaxExtentCount) throw EInvalidGridOperation(SGridTooLarge);
    Array.Splice(Index, Amount, Default);
}
}  // namespace

void ResizeExtentArray(TExtentArray& Array, int32_t Index, int32_t Amount, int32_t Default) {
    ResizeBy(Array, Index, Amount, Default);
}

void SetExtentCount(TExtentArray& Array, int32_t NewCount, int32_t Default) {
    // Works at the end of the array, so entries that stay keep their values and only added ones
    // take Default. An absent array counts 0 and comes into being this way; a negative NewCount
    // raises STooManyDeleted.
    ResizeBy(Array, Array.Count(), int64_t{NewCount} - Array.Count(), Default);
}

bool SameExtents(const TExtentArray& A, const TExtentArray& B) {
    // An absent array differs from one that holds only default values, even though both may
    // describe the same sizes.
    if (!A.Exists() || !B.Exists()) return A.Exists() == B.Exists();
    return A.Values() == B.Values();
}

// ================================================================ the grid's extents

}  // namespace tavo
