// Formula cells, their shared codes, and recalculation (see SheetCalc.h).
//
// Call flow of a change: CellChanged / SetFormula → RecalculateFrom(roots) →
// Walk (depth-first over the dependency index, cycles marked) → Compute (the
// walk's reverse post-order) → OnValueChanged for the cells whose value changed.
#include "sheet/SheetCalc.h"

#include <algorithm>
#include <cstring>

namespace tavo {

namespace {

// Keeps the formula cells of a sheet, their compiled codes and their last values, and recalculates
// what depends on a change. Each formula cell has an id into cells_; positions_ leads from a
// column and row to that id, codes_ holds the compiled formulas that cells share, and index_ tells
// which formulas read a position. Walk collects the affected ids so that Compute meets a cell
// after the cells it reads, and the evaluator fetches its operands back through this object. With
// automatic calculation off, changes only set pending_. The order of a full recalculation is kept
// until a formula is set or removed.
size_t HashCode(const TFormulaCode& C) {
    size_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t V) { h = (h ^ V) * 1099511628211ull; };
    for (uint32_t w : C.Code) mix(w);
    for (double d : C.Numbers) {
        // The bits are mixed, not the value, so 0.0 and -0.0 hash differently. At worst two such
        // codes get an entry each, because Intern decides on sharing by comparing whole codes.
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        mix(bits);
    }
    for (const std::string& t : C.Texts) mix(std::hash<std::string>{}(t));
    return h;
}

}  // namespace

// Codes shared between cells: interned by content, counted.
struct TSheetCalc::TCodes {
    // Items, Uses and Hashes run in parallel, indexed by code id. A released slot stays in place
    // with a null item, so the ids that cells hold never shift.
    std::vector<std::shared_ptr<const TFormulaCode>> Items;
    std::vector<uint32_t> Uses;
    std::vector<size_t> Hashes;
    std::vector<uint32_t> Free;
    std::unordered_multimap<size_t, uint32_t> ByHash;
    size_t Live = 0;

    // Returns the id with one use counted for the caller, who owes one Release. When an equal code
    // is already held, the new one is dropped.
    uint32_t Intern(std::shared_ptr<const TFormulaCode> Code) {
        size_t h = HashCode(*Code);
        auto [first, last] = ByHash.equal_range(h);
        // Different codes can share a hash, so each candidate is compared in full.
        for (auto it = first; it != last; ++it)
            if (*Items[it->second] == *Code) {
                ++Uses[it->second];
                return it->second;
            }
        uint32_t id;
        if (!Free.empty()) {
            id = Free.back();
            Free.pop_back();
            Items[id] = std::move(Code);
            Uses[id] = 1;
            Hashes[id] = h;
        } else {
            id = static_cast<uint32_t>(Items.size());
            Items.push_back(std::move(Code));
            Uses.push_back(1);
            Hashes.push_back(h);
        }
        ByHash.emplace(h, id);
        ++Live;
        return id;
    }
    void Release(uint32_t Id) {
        if (--Uses[Id] > 0) return;
        // Other codes may sit under the same hash, so only the entry with this id is erased, not
        // the whole key.
        auto [first, last] = ByHash.equal_range(Hashes[Id]);
        for (auto it = first; it != last; ++it)
            if (it->second == Id) {
                ByHash.erase(it);
                break;
            }
        Items[Id].reset();
        Free.push_back(Id);
        --Live;
    }
};

// Where the formula cells are: per column, pages of PageRows ids, made on first use.
struct TSheetCalc::TPositions {
    // A page covers 1 << 10 = 1024 rows. Row 2500 is in page 2500 >> 10 = 2 at slot 2500 & 1023 =
    // 452.
    static constexpr int32_t PageShift = 10;
    static constexpr int32_t PageRows = 1 << PageShift;
    std::vector<std::vector<std::unique_ptr<uint32_t[]>>> Columns;
    size_t Pages = 0;

    // Null stands for positions outside the table as well as for pages never made; callers take
    // both as "no formula here".
    const uint32_t* Page(int32_t Col, int32_t Row) const {
        if (Col < 0 || Row < 0 || static_cast<size_t>(Col) >= Columns.size()) return nullptr;
        const auto& pages = Columns[static_cast<size_t>(Col)];
        size_t p = static_cast<size_t>(Row) >> PageShift;
        return p < pages.size() ? pages[p].get() : nullptr;
    }
    uint32_t Get(int32_t Col, int32_t Row) const {
        const uint32_t* page = Page(Col, Row);
        return page ? page[Row & (PageRows - 1)] : NoFormula;
    }
    // Col and Row must not be negative here: the cast to size_t would turn them into huge indices.
    // Writing NoFormula empties the slot but keeps the page.
    void Set(int32_t Col, int32_t Row, uint32_t Id) {
        if (static_cast<size_t>(Col) >= Columns.size()) Columns.resize(static_cast<size_t>(Col) + 1);
        auto& pages = Columns[static_cast<size_t>(Col)];
        size_t p = static_cast<size_t>(Row) >> PageShift;
        if (p >= pages.size()) pages.resize(p + 1);
        if (!pages[p]) {
            pages[p] = std::make_unique_for_overwrite<uint32_t[]>(PageRows);
            // The new page is uninitialized memory, and 0 is a valid id, so every slot has to be
            // set to NoFormula before one is read.
            std::fill_n(pages[p].get(), PageRows, NoFormula);
            ++Pages;
        }
        pages[p][Row & (PageRows - 1)] = Id;
    }
};

TSheetCalc::TSheetCalc(ISheetSource& Source)
    : source_(Source), codes_(std::make_unique<TCodes>()), positions_(std::make_unique<TPositions>()) {}

TSheetCalc::~TSheetCalc() = default;

int32_t TSheetCalc::ColCount() const { return source_.ColCount(); }
int32_t TSheetCalc::RowCount() const { return source_.RowCount(); }

uint32_t TSheetCalc::Find(int32_t Col, int32_t Row) const { return positions_->Get(Col, Row); }

// A boolean is kept in Number as 0 or 1, and a text in texts_ under the cell's id.
TSheetValue TSheetCalc::ValueOf(uint32_t Id) const {
    const TCell& c = cells_[Id];
    switch (c.Kind) {
        case TSheetValueKind::Number: return TSheetValue::Of(c.Number);
        case TSheetValueKind::Boolean: return TSheetValue::OfBoolean(c.Number != 0);
        case TSheetValueKind::Error: return TSheetValue::OfError(c.Error);
        case TSheetValueKind::Text: {
            auto it = texts_.find(Id);
            return TSheetValue::OfText(it != texts_.end() ? std::string_view(it->second) : std::string_view());
        }
        default: return TSheetValue::Empty();
    }
}

// Knows formula cells only: a constant cell reads as Empty here, while CellValue asks the source
// for it.
TSheetValue TSheetCalc::Value(int32_t Col, int32_t Row) const {
    uint32_t id = Find(Col, Row);
    return id == NoFormula ? TSheetValue::Empty() : ValueOf(id);
}

TSheetValue TSheetCalc::CellValue(int32_t Col, int32_t Row) {
    uint32_t id = Find(Col, Row);
    return id == NoFormula ? source_.ConstantValue(Col, Row) : ValueOf(id);
}

void TSheetCalc::ColumnValues(int32_t Col, int32_t Top, int32_t Count, TSheetValue* Out) {
    // The source fills the whole block first and the formula results are laid over it; the other
    // way round, constants would overwrite them.
    source_.ConstantValues(Col, Top, Count, Out);
    // Formula cells answer for themselves; a page without formulas is passed over whole.
    for (int32_t i = 0; i < Count;) {
        int32_t row = Top + i;
        const uint32_t* page = positions_->Page(Col, row);
        // Steps to the end of the page or of the block, whichever is nearer. With Top 1000 and
        // Count 100 the first step covers 1024 - 1000 = 24 rows and the second the other 76.
        int32_t inPage = std::min(Count - i, TPositions::PageRows - (row & (TPositions::PageRows - 1)));
        if (page)
            for (int32_t k = 0; k < inPage; ++k) {
                uint32_t id = page[(row + k) & (TPositions::PageRows - 1)];
                if (id != NoFormula) Out[i + k] = ValueOf(id);
            }
        i += inPage;
    }
}

void TSheetCalc::ColumnNumbers(int32_t Col, int32_t Top, int32_t Count, double* Numbers, TSheetValueKind* Kinds) {
    source_.ConstantNumbers(Col, Top, Count, Numbers, Kinds);
    for (int32_t i = 0; i < Count;) {
        int32_t row = Top + i;
        const uint32_t* page = positions_->Page(Col, row);
        int32_t inPage = std::min(Count - i, TPositions::PageRows - (row & (TPositions::PageRows - 1)));
        if (page)
            for (int32_t k = 0; k < inPage; ++k) {
                uint32_t id = page[(row + k) & (TPositions::PageRows - 1)];
                if (id == NoFormula) continue;
                Kinds[i + k] = cells_[id].Kind;
                // Number is copied whatever the kind is. For an error or a text it may be left
                // from an earlier result, so a reader must look at Kinds first.
                Numbers[i + k] = cells_[id].Number;
            }
        i += inPage;
    }
}

// The areas come from the shared code together with this cell's own position, so Code, Col and Row
// must be set before the call. A refused formula reads nothing and is not indexed.
void TSheetCalc::Register(uint32_t Id) {
    const TCell& c = cells_[Id];
    if (c.Code == RefusedCode) return;
    areas_.clear();
    FormulaAreas(*codes_->Items[c.Code], c.Col, c.Row, areas_);
    for (const TFormulaArea& a : areas_) index_.Add(a, Id);
}

// Works out the same areas that Register added, so it must run while the cell still has its old
// code and position. c.Code keeps its value afterwards; the caller has to replace it, or a second
// call would release the code twice.
void TSheetCalc::Unregister(uint32_t Id) {
    TCell& c = cells_[Id];
    if (c.Code != RefusedCode) {
        areas_.clear();
        FormulaAreas(*codes_->Items[c.Code], c.Col, c.Row, areas_);
        for (const TFormulaArea& a : areas_) index_.Remove(a, Id);
        // Released last, since this may free the code that the areas were just read from.
        codes_->Release(c.Code);
    }
    // The flag is set only together with an entry in volatile_, so the search finds one.
    if (c.Volatile) volatile_.erase(std::find(volatile_.begin(), volatile_.end(), Id));
    c.Volatile = 0;
    texts_.erase(Id);
}

void TSheetCalc::Remove(uint32_t Id) {
    Unregister(Id);
    TCell& c = cells_[Id];
    positions_->Set(c.Col, c.Row, NoFormula);
    // NoFormula in Code marks a free slot; Recalculate and FormulaCells skip slots by it.
    c.Code = NoFormula;
    c.Col = c.Row = -1;
    free_.push_back(Id);
    --count_;
    fullOrderValid_ = false;
}

// A formula that does not compile still takes the cell: it is stored as RefusedCode, evaluates to
// a syntax error, and the result is false. A cell that already has a formula keeps its id, so its
// position and count_ stay as they are.
bool TSheetCalc::SetFormula(int32_t Col, int32_t Row, std::string_view Formula, std::string* Message) {
    uint32_t id = Find(Col, Row);
    if (id != NoFormula) {
        Unregister(id);
    } else {
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            id = static_cast<uint32_t>(cells_.size());
            cells_.emplace_back();
        }
        positions_->Set(Col, Row, id);
        ++count_;
    }
    TFormulaCompileResult r = CompileFormula(Formula, Col, Row);
    // The reference is taken only now because emplace_back above may move the cells.
    TCell& c = cells_[id];
    c = TCell{Col, Row, RefusedCode};
    if (r.Ok()) {
        bool isVolatile = false;
        // Volatility is settled here, once for each SetFormula; without a handler no formula
        // counts as volatile. The names must be read before Intern takes the code.
        if (IsVolatileFunction)
            for (const std::string& name : r.Code->HostNames) isVolatile = isVolatile || IsVolatileFunction(name);
        c.Code = codes_->Intern(std::move(r.Code));
        c.Volatile = isVolatile;
        if (isVolatile) volatile_.push_back(id);
        Register(id);
    }
    if (Message) *Message = r.Message;
    fullOrderValid_ = false;
    if (autoCalculate_)
        RecalculateFrom({{Col, Row}});
    else
        pending_ = true;
    return c.Code != RefusedCode;
}

// The formula goes first, so the readers recalculated by CellChanged find the source's value at
// this position. Without a formula here it amounts to CellChanged.
void TSheetCalc::ClearFormula(int32_t Col, int32_t Row) {
    uint32_t id = Find(Col, Row);
    if (id != NoFormula) Remove(id);
    CellChanged(Col, Row);
}

// Recalculation can read the source at once, so the new constant must be in place there before
// this call.
void TSheetCalc::CellChanged(int32_t Col, int32_t Row) {
    if (autoCalculate_)
        RecalculateFrom({{Col, Row}});
    else
        pending_ = true;
}

// Drops everything without calling OnValueChanged. The automatic calculation setting stays as it
// is.
void TSheetCalc::Clear() {
    cells_.clear();
    free_.clear();
    count_ = 0;
    codes_ = std::make_unique<TCodes>();
    positions_ = std::make_unique<TPositions>();
    index_.Clear();
    texts_.clear();
    volatile_.clear();
    fullOrder_.clear();
    fullOrderValid_ = false;
    pending_ = false;
}

void TSheetCalc::SetAutoCalculate(bool Value) {
    if (autoCalculate_ == Value) return;
    autoCalculate_ = Value;
    // pending_ records that something changed but not where, so everything is recalculated.
    if (Value && pending_) Recalculate();
}

// Goes from a cell to the formulas that read it, using stack_ instead of recursion so that long
// chains do not exhaust the call stack. A root without a formula gets a frame with no id: its
// readers are walked, but it never enters post_ itself.
void TSheetCalc::Walk(uint32_t RootId, int32_t RootCol, int32_t RootRow) {
    auto push = [this](uint32_t Id, int32_t Col, int32_t Row) {
        if (Id != NoFormula) {
            TCell& c = cells_[Id];
            c.Walk = stOnStack;
            // Cleared on each new visit, so a cell whose cycle has been broken loses the mark.
            c.Circular = false;
            touched_.push_back(Id);
        }
        // All frames share edges_: each owns the slice from Begin to End, and the slices lie in
        // stack order. That is why popping a frame can simply cut the vector back to its Begin.
        size_t begin = edges_.size();
        index_.Readers(Col, Row, edges_);
        stack_.push_back({Id, begin, begin, edges_.size()});
    };
    if (RootId != NoFormula && cells_[RootId].Walk != stClean) return;
    push(RootId, RootCol, RootRow);
    while (!stack_.empty()) {
        size_t top = stack_.size() - 1;
        if (stack_[top].Edge < stack_[top].End) {
            // Edge is advanced before push, which may reallocate stack_; for the same reason the
            // frame is reached by index and not through a held reference.
            uint32_t next = edges_[stack_[top].Edge++];
            TCell& n = cells_[next];
            if (n.Walk == stClean) {
                push(next, n.Col, n.Row);
            } else if (n.Walk == stOnStack) {
                // A circular reference: every cell on the stack from `next` up reads the next one.
                for (size_t i = stack_.size(); i-- > 0;) {
                    if (stack_[i].Id != NoFormula) cells_[stack_[i].Id].Circular = true;
                    if (stack_[i].Id == next) break;
                }
            }
        } else {
            TFrame f = stack_[top];
            stack_.pop_back();
            edges_.resize(f.Begin);
            if (f.Id != NoFormula) {
                cells_[f.Id].Walk = stDone;
                // A cell is added after its readers are finished. If B1 reads A1 and C1 reads B1,
                // post_ holds C1, B1, A1, and reversed it is the order to compute in.
                post_.push_back(f.Id);
            }
        }
    }
}

// Order must put a cell after those it reads, because the evaluator takes their stored values as
// they stand.
void TSheetCalc::Compute(const std::vector<uint32_t>& Order) {
    std::vector<TSheetCell> changed;
    for (uint32_t id : Order) {
        TCell& c = cells_[id];
        // The refused case is tested first, as RefusedCode is no index into Items. Circular cells
        // get their error without being evaluated.
        TSheetValue v = c.Code == RefusedCode ? TSheetValue::OfError(TSheetError::Syntax)
                        : c.Circular      ? TSheetValue::OfError(TSheetError::Circular)
                                          : evaluator_.Evaluate(*codes_->Items[c.Code], c.Col, c.Row, *this,
                                                                FunctionHandler);
        // Starts from equal kinds, and each case below compares with the old value before
        // overwriting it.
        bool same = v.Kind == c.Kind;
        switch (v.Kind) {
            case TSheetValueKind::Number:
                same = same && v.Number == c.Number;
                c.Number = v.Number;
                break;
            case TSheetValueKind::Boolean:
                same = same && (v.Boolean ? 1.0 : 0.0) == c.Number;
                c.Number = v.Boolean ? 1 : 0;
                break;
            case TSheetValueKind::Error:
                same = same && v.Error == c.Error;
                c.Error = v.Error;
                break;
            case TSheetValueKind::Text: {
                std::string& t = texts_[id];
                same = same && t == v.Text;
                t.assign(v.Text);
                break;
            }
            case TSheetValueKind::Empty:
                break;
        }
        // c.Kind still holds the old kind here, so this must come before it is updated. A text
        // that gave way to another kind leaves no entry behind.
        if (c.Kind == TSheetValueKind::Text && v.Kind != TSheetValueKind::Text) texts_.erase(id);
        c.Kind = v.Kind;
        if (!same && OnValueChanged) changed.push_back({c.Col, c.Row});
    }
    // Reported only after the whole order is computed, so a handler that reads other cells sees
    // their new values too.
    for (const TSheetCell& cell : changed) OnValueChanged(cell.Col, cell.Row);
}

void TSheetCalc::RecalculateFrom(const std::vector<TSheetCell>& Roots) {
    post_.clear();
    touched_.clear();
    for (const TSheetCell& r : Roots) Walk(Find(r.Col, r.Row), r.Col, r.Row);
    // Volatile cells join the same walk, and those already reached are skipped. If A1 was the
    // root, C1 reads A1, and A1 reads the volatile B1, post_ is C1, A1, B1, and reversed B1 still
    // comes before A1.
    for (uint32_t id : std::vector<uint32_t>(volatile_)) Walk(id, cells_[id].Col, cells_[id].Row);
    std::reverse(post_.begin(), post_.end());
    // The marks are wiped before Compute, so a recalculation started from a handler finds them
    // clean. Only the touched cells are visited, not the whole sheet.
    for (uint32_t id : touched_) cells_[id].Walk = stClean;
    std::vector<uint32_t> order;
    order.swap(post_);
    Compute(order);
}

void TSheetCalc::Recalculate() {
    pending_ = false;
    // Changed constants leave the order valid, since it depends only on which formula reads which
    // cell.
    if (!fullOrderValid_) {
        post_.clear();
        touched_.clear();
        // Every used slot serves as a root unless an earlier walk has reached it, so each formula
        // enters the order once.
        for (uint32_t id = 0; id < cells_.size(); ++id)
            if (cells_[id].Code != NoFormula && cells_[id].Walk == stClean) Walk(id, cells_[id].Col, cells_[id].Row);
        for (uint32_t id : touched_) cells_[id].Walk = stClean;
        fullOrder_.assign(post_.rbegin(), post_.rend());
        post_.clear();
        // After a full walk post_ has room for all the formulas, and fullOrder_ already holds the
        // list, so the memory is given back.
        post_.shrink_to_fit();
        fullOrderValid_ = true;
    }
    Compute(fullOrder_);
}

// Adds up capacities rather than sizes, as reserved room takes memory too. The compiled codes and
// the stored texts are not part of the sum.
size_t TSheetCalc::MemoryUsage() const {
    size_t bytes = cells_.capacity() * sizeof(TCell) + free_.capacity() * sizeof(uint32_t) +
                   positions_->Pages * TPositions::PageRows * sizeof(uint32_t) + index_.MemoryUsage() +
                   fullOrder_.capacity() * sizeof(uint32_t);
    for (const auto& col : positions_->Columns) bytes += col.capacity() * sizeof(std::unique_ptr<uint32_t[]>);
    return bytes;
}

// The cells come in id order, which follows slot reuse and not the position in the sheet. Cells
// with a refused formula are included.
std::vector<TSheetCell> TSheetCalc::FormulaCells() const {
    std::vector<TSheetCell> out;
    out.reserve(count_);
    for (const TCell& c : cells_)
        if (c.Code != NoFormula) out.push_back({c.Col, c.Row});
    return out;
}

// Counts distinct codes: ten cells that share one code add 1.
size_t TSheetCalc::CodeCount() const { return codes_->Live; }

}  // namespace tavo
