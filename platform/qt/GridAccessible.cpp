// The grid's table for Qt's accessibility framework (see GridAccessible.h).
//
// Children are the grid's cells in its own coordinates, titles included (child i is
// cell (i mod ColCount, i div ColCount)), so counts and index lookups are arithmetic;
// the table interface covers the data rows and columns, the title cells are its
// header cells. A cell interface is made on the first question about it, registered
// with Qt's cache, and deleted when it falls out of the bridge's own bounded cache or
// the grid's lines move (an interface names a position, and positions moved).
#include "platform/qt/GridAccessible.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/access/Accessibility.h"
#include "grid/interaction/InplaceEditor.h"
#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtEditPeer.h"

namespace tavo::qt {

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

uint64_t KeyOf(int32_t ACol, int32_t ARow) {
    // The casts through uint32_t keep a negative row from spreading its sign bits over the column
    // half. Column 2, row 5 gives 0x0000000200000005.
    return (uint64_t{static_cast<uint32_t>(ACol)} << 32) | static_cast<uint32_t>(ARow);
}

bool InGrid(const TCustomTavoGrid& G, int32_t ACol, int32_t ARow) {
    return ACol >= 0 && ARow >= 0 && ACol < G.ColCount() && ARow < G.RowCount();
}

// The in-place editor's text widget, when the editor has a Qt window.
QPlainTextEdit* EditorWidget(TCustomTavoGrid& G) {
    // Null when there is no editor, or when its peer is not a QtEditPeer.
    TInplaceEdit* editor = G.InplaceEditor();
    if (!editor) return nullptr;
    auto* peer = dynamic_cast<QtEditPeer*>(PeerOf(*editor));
    return peer ? peer->TextWidget() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the table

GridAccessible::GridAccessible(QWidget* Window, TCustomTavoGrid& Grid)
    : QAccessibleWidget(Window, QAccessible::Table), grid_(&Grid) {
    // From here the grid reports its changes to this object, until the destructor takes the
    // listener back or Detached is called.
    grid_->SetAccessListener(this);
}

GridAccessible::~GridAccessible() {
    // After Detached grid_ is null, so a grid that has gone is not touched here.
    if (grid_) grid_->SetAccessListener(nullptr);
    ClearCache();
}

bool GridAccessible::isValid() const { return grid_ && QAccessibleWidget::isValid(); }

void* GridAccessible::interface_cast(QAccessible::InterfaceType Type) {
    // The cast matters because the result is a void pointer: with several base classes the table
    // interface lies at its own address within the object, and Qt casts the pointer straight back
    // to that type.
    if (Type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(Type);
}

QString GridAccessible::text(QAccessible::Text T) const {
    QString own = QAccessibleWidget::text(T);
    // A name or description set on the widget itself wins; the texts below only fill in when it
    // has none.
    if (!own.isEmpty() || !grid_) return own;
    if (T == QAccessible::Name) return QStringLiteral("表格");
    if (T == QAccessible::Description)
        return QStringLiteral("%1 行 %2 列").arg(AccessRowCount(*grid_)).arg(AccessColumnCount(*grid_));
    return own;
}

void GridAccessible::Touched(uint64_t Key) const {
    // Key must be in the cache. Splicing moves the list node without copying it, so the iterator
    // stored in the entry stays valid.
    auto it = cells_.find(Key);
    lru_.splice(lru_.begin(), lru_, it->second.pos);
}

void GridAccessible::ClearCache() const {
    // The interfaces are registered with Qt, so they are deleted through their ids, not with
    // delete.
    for (const auto& [key, entry] : cells_) QAccessible::deleteAccessibleInterface(entry.id);
    cells_.clear();
    lru_.clear();
}

// Returns the one interface for a position, made on demand, or null outside the grid. Hits move to
// the front of lru_, so its back is always the entry unused for longest. cells_ and lru_ must hold
// the same keys, which is why each path changes both.
GridCellAccessible* GridAccessible::Cell(int32_t ACol, int32_t ARow) const {
    if (!grid_ || !InGrid(*grid_, ACol, ARow)) return nullptr;
    // Every cell of a merged range leads to its top left cell, so the range has a single
    // interface. Title cells are left as they are.
    if (ACol > 0 && ARow > 0) {
        const TCellRange span = grid_->CellSpan(ACol, ARow);
        ACol = span.Left;
        ARow = span.Top;
    }
    const uint64_t key = KeyOf(ACol, ARow);
    auto it = cells_.find(key);
    if (it != cells_.end()) {
        // Looked up by id rather than by a kept pointer, because Qt may have dropped the
        // interface. In that case the stale entry is removed and a new one made below.
        if (auto* iface = QAccessible::accessibleInterface(it->second.id)) {
            Touched(key);
            return static_cast<GridCellAccessible*>(iface);
        }
        lru_.erase(it->second.pos);
        cells_.erase(it);
    }
    // Room is made before the new interface is registered, so the cache never holds more than
    // CacheSize entries. A caller should not keep a cell pointer across many further lookups.
    if (lru_.size() >= CacheSize) {
        const uint64_t oldest = lru_.back();
        lru_.pop_back();
        auto old = cells_.find(oldest);
        QAccessible::deleteAccessibleInterface(old->second.id);
        cells_.erase(old);
    }
    auto* cell = new GridCellAccessible(const_cast<GridAccessible&>(*this), {ACol, ARow});
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
    lru_.push_front(key);
    cells_[key] = {id, lru_.begin()};
    return cell;
}

int GridAccessible::childCount() const { return grid_ ? AccessChildCount(*grid_) : 0; }

QAccessibleInterface* GridAccessible::child(int Index) const {
    if (!grid_) return nullptr;
    const TCellCoord c = AccessChildCell(*grid_, Index);
    // A negative column is the answer for an index that has no cell.
    return c.X < 0 ? nullptr : Cell(c.X, c.Y);
}

int GridAccessible::indexOfChild(const QAccessibleInterface* Child) const {
    if (!grid_ || !Child || Child->parent() != this) return -1;
    // The roles tested are the ones GridCellAccessible::role can return; the test comes before the
    // static_cast, which has no check of its own.
    if (Child->role() != QAccessible::Cell && Child->role() != QAccessible::ColumnHeader &&
        Child->role() != QAccessible::RowHeader)
        return -1;
    const auto* cell = static_cast<const GridCellAccessible*>(Child);
    return static_cast<int>(AccessChildIndex(*grid_, cell->Cell()));
}

QAccessibleInterface* GridAccessible::childAt(int X, int Y) const {
    if (!grid_) return nullptr;
    QtControlPeer* peer = PeerOf(*grid_);
    if (!peer || !peer->Client()) return nullptr;
    // Qt asks in screen coordinates, while the grid's hit test works in those of the client
    // widget.
    const QPoint p = peer->Client()->mapFromGlobal(QPoint(X, Y));
    if (!peer->Client()->rect().contains(p)) return nullptr;
    const TCellCoord c = grid_->CellAtPoint(p.x(), p.y(), grid_->ComputeLayout());
    // The hit test may name a position beyond the last line, hence the range check.
    return InGrid(*grid_, c.X, c.Y) ? Cell(c.X, c.Y) : nullptr;
}

QAccessibleInterface* GridAccessible::focusChild() const {
    if (!grid_) return nullptr;
    // The editor is asked first: while it is open it has the keyboard focus and the grid's own
    // widget does not, so the test below would report no focus.
    if (QPlainTextEdit* editor = EditorWidget(*grid_); editor && editor->hasFocus())
        return QAccessible::queryAccessibleInterface(editor);
    if (!widget()->hasFocus()) return nullptr;
    return Cell(grid_->CurrentCol(), grid_->CurrentRow());
}

QAccessibleInterface* GridAccessible::cellAt(int Row, int Column) const {
    if (Row < 0 || Column < 0 || Row >= rowCount() || Column >= columnCount()) return nullptr;
    // Table indexes start at the first data cell, grid coordinates at the title cell, so table
    // cell (0, 0) is grid cell (1, 1). The other table methods shift by one in the same way.
    return Cell(Column + 1, Row + 1);
}

int GridAccessible::selectedCellCount() const {
    // The count is made in 64 bits and capped: 3,000,000,000 selected cells are reported as
    // 2,147,483,647.
    return grid_ ? static_cast<int>(std::min<int64_t>(AccessSelectedCellCount(*grid_), INT32_MAX)) : 0;
}

QList<QAccessibleInterface*> GridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> out;
    if (!grid_) return out;
    // ListLimit bounds the list, so it can be shorter than selectedCellCount says.
    for (const TCellCoord& c : AccessSelectedCells(*grid_, ListLimit)) out.push_back(Cell(c.X, c.Y));
    return out;
}

QString GridAccessible::columnDescription(int Column) const { return Q(AccessColumnHeader(Column + 1)); }
QString GridAccessible::rowDescription(int Row) const { return Q(AccessRowHeader(Row + 1)); }
int GridAccessible::selectedColumnCount() const { return grid_ ? AccessSelectedColumnCount(*grid_) : 0; }
int GridAccessible::selectedRowCount() const { return grid_ ? AccessSelectedRowCount(*grid_) : 0; }
int GridAccessible::columnCount() const { return grid_ ? AccessColumnCount(*grid_) : 0; }
int GridAccessible::rowCount() const { return grid_ ? AccessRowCount(*grid_) : 0; }

QList<int> GridAccessible::selectedColumns() const {
    QList<int> out;
    // Shifts grid columns back to table indexes, so grid column 1 becomes 0.
    if (grid_)
        for (int32_t c : AccessSelectedColumns(*grid_, ListLimit)) out.push_back(c - 1);
    return out;
}

QList<int> GridAccessible::selectedRows() const {
    QList<int> out;
    if (grid_)
        for (int32_t r : AccessSelectedRows(*grid_, ListLimit)) out.push_back(r - 1);
    return out;
}

bool GridAccessible::isColumnSelected(int Column) const { return grid_ && AccessColumnSelected(*grid_, Column + 1); }
bool GridAccessible::isRowSelected(int Row) const { return grid_ && AccessRowSelected(*grid_, Row + 1); }

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent* Event) {
    // Every change but new data moves positions: cells are made again when asked.
    if (Event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) ClearCache();
}

// ---------------------------------------------------------------- events

void GridAccessible::ChangesPending() {
    // The zero timer runs Flush once control is back in the event loop, after the grid's current
    // operation. With context_ as its context object, the call is dropped if this bridge is
    // destroyed first.
    QTimer::singleShot(0, &context_, [this] { Flush(); });
}

void GridAccessible::Detached() {
    // Cleared first, so any question that still arrives gets an empty answer, and so does a Flush
    // already scheduled.
    grid_ = nullptr;
    ClearCache();
}

void GridAccessible::EditorLoaded() {
    if (!grid_) return;
    if (QPlainTextEdit* editor = EditorWidget(*grid_)) {
        const int32_t col = grid_->EditCol(), row = grid_->EditRow();
        if (!InGrid(*grid_, col, row)) return;
        // The editor is a widget with an accessible interface of its own, so it is given the
        // address and description of the cell it edits. This has to be repeated for each cell the
        // editor is loaded with.
        editor->setAccessibleName(Q(AccessCellAddress(col, row)));
        editor->setAccessibleDescription(Q(AccessCellDescription(*grid_, col, row)));
    }
}

void GridAccessible::Send(QAccessibleEvent& Event) {
    // The hook sees the event before Qt does. Qt in turn passes table model events to modelChange,
    // which may empty the cell cache.
    if (OnEvent) OnEvent(&Event);
    QAccessible::updateAccessibility(&Event);
}

// Sends the collected changes as Qt events. Resets and line changes go first because they drop
// cached cells; the cell interfaces for the name and focus events are looked up afterwards, at
// their new positions. Focus goes last, when the table has been described as it now is.
void GridAccessible::Flush() {
    if (!grid_ || !grid_->AccessNotifier()) return;
    const TAccessChanges c = grid_->AccessNotifier()->TakeChanges();
    if (c.Empty()) return;
    if (c.Reset) {
        QAccessibleTableModelChangeEvent e(this, QAccessibleTableModelChangeEvent::ModelReset);
        Send(e);
    }
    for (const TAccessLineChange& l : c.Lines) {
        using E = QAccessibleTableModelChangeEvent;
        // A negative Count means removed lines, so its magnitude gives the length. Index 5 with
        // Count -3 gives first 4 and last 6 in table indexes. A change at the title line is
        // clamped to 0.
        const int first = std::max(l.Index - 1, 0), last = first + std::abs(l.Count) - 1;
        E e(this, l.Rows ? (l.Count > 0 ? E::RowsInserted : E::RowsRemoved)
                         : (l.Count > 0 ? E::ColumnsInserted : E::ColumnsRemoved));
        if (l.Rows) {
            e.setFirstRow(first);
            e.setLastRow(last);
        } else {
            e.setFirstColumn(first);
            e.setLastColumn(last);
        }
        Send(e);
    }
    if (c.Cells) {
        QAccessibleTableModelChangeEvent e(this, QAccessibleTableModelChangeEvent::DataChanged);
        // Cells is in grid coordinates; a change that touches the titles is clamped to the first
        // data row or column.
        e.setFirstRow(std::max(c.Cells->Top - 1, 0));
        e.setLastRow(std::max(c.Cells->Bottom - 1, 0));
        e.setFirstColumn(std::max(c.Cells->Left - 1, 0));
        e.setLastColumn(std::max(c.Cells->Right - 1, 0));
        Send(e);
        // The focused cell's new text is read out; other cells are read when visited.
        const TCellCoord cur = grid_->CurrentCell();
        const TCellRange span = grid_->CellSpan(cur.X, cur.Y);
        // The span of the current cell is tested, so a change anywhere in a merged range counts.
        // With a focus change pending this is skipped, as the focus event below concerns the new
        // cell.
        if (span.Right >= c.Cells->Left && span.Left <= c.Cells->Right && span.Bottom >= c.Cells->Top &&
            span.Top <= c.Cells->Bottom && !c.Focus) {
            QAccessibleEvent n(Cell(cur.X, cur.Y), QAccessible::NameChanged);
            Send(n);
        }
    }
    if (c.TopLeft) {
        QAccessibleEvent e(this, QAccessible::VisibleDataChanged);
        Send(e);
    }
    if (c.Selection) {
        QAccessibleEvent e(this, QAccessible::SelectionWithin);
        Send(e);
    }
    // No focus event while another widget has the focus, or when the cell noted has meanwhile gone
    // from the grid.
    if (c.Focus && widget()->hasFocus() && InGrid(*grid_, c.Focus->X, c.Focus->Y)) {
        QAccessibleEvent e(Cell(c.Focus->X, c.Focus->Y), QAccessible::Focus);
        Send(e);
    }
}

// ---------------------------------------------------------------- cells

bool GridCellAccessible::isValid() const {
    // The interface holds only a position, so it turns invalid when the grid is detached or
    // shrinks past it. The other methods test this before they use the grid.
    const TCustomTavoGrid* g = table_.Grid();
    return g && InGrid(*g, cell_.X, cell_.Y);
}

QString GridCellAccessible::text(QAccessible::Text T) const {
    if (!isValid()) return {};
    const TCustomTavoGrid& g = *table_.Grid();
    if (T == QAccessible::Name) return Q(AccessCellName(g, cell_.X, cell_.Y));
    if (T == QAccessible::Description) return Q(AccessCellDescription(g, cell_.X, cell_.Y));
    return {};
}

QRect GridCellAccessible::rect() const {
    if (!isValid()) return {};
    TCustomTavoGrid& g = *table_.Grid();
    QtControlPeer* peer = PeerOf(g);
    if (!peer || !peer->Client()) return {};
    const TRect r = g.RangeToRect(g.CellSpan(cell_.X, cell_.Y), false);
    // The grid's right and bottom edges are exclusive, QRect's corner points inclusive. Left 10
    // and Right 30 give corners 10 and 29, so the width stays 20.
    const QRect local(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
    return QRect(peer->Client()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role GridCellAccessible::role() const {
    // The corner cell (0, 0) heads neither a row nor a column and falls through to the plain cell
    // role.
    if (cell_.Y == 0 && cell_.X > 0) return QAccessible::ColumnHeader;
    if (cell_.X == 0 && cell_.Y > 0) return QAccessible::RowHeader;
    return QAccessible::Cell;
}

QAccessible::State GridCellAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const TCustomTavoGrid& g = *table_.Grid();
    const TAccessCellState a = AccessCellState(g, cell_.X, cell_.Y);
    const TRect shown = g.RangeToRect(g.CellSpan(cell_.X, cell_.Y), false);
    // An empty rectangle means that no part of the cell is in view.
    s.invisible = shown.IsEmpty();
    s.offscreen = shown.IsEmpty();
    // Title cells stop here and so are never reported as focusable, selectable or editable.
    if (a.Header) return s;
    s.focusable = true;
    s.selectable = true;
    s.multiSelectable = true;
    s.selected = a.Selected;
    // The current cell is focused only while the window has the focus; active marks it in either
    // case.
    s.focused = a.Focused && table_.WindowFocused();
    s.active = a.Focused;
    s.readOnly = a.ReadOnly;
    // Both are needed: the cell must not be read-only and the grid must have editing switched on.
    s.editable = !a.ReadOnly && HasOption(g.Options(), goEditing);
    return s;
}

void* GridCellAccessible::interface_cast(QAccessible::InterfaceType Type) {
    if (Type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (Type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool GridCellAccessible::isSelected() const {
    return isValid() && AccessCellState(*table_.Grid(), cell_.X, cell_.Y).Selected;
}

QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
    // Title cells have no headers of their own; a data cell's column header is the title cell in
    // row 0.
    if (!isValid() || cell_.Y == 0 || cell_.X == 0) return {};
    return {table_.Cell(cell_.X, 0)};
}

QList<QAccessibleInterface*> GridCellAccessible::rowHeaderCells() const {
    if (!isValid() || cell_.Y == 0 || cell_.X == 0) return {};
    return {table_.Cell(0, cell_.Y)};
}

int GridCellAccessible::columnExtent() const {
    // An invalid cell still reports an extent of 1; a span from column 2 to column 4 gives 4 - 2 +
    // 1 = 3.
    if (!isValid()) return 1;
    const TCellRange s = table_.Grid()->CellSpan(cell_.X, cell_.Y);
    return s.Right - s.Left + 1;
}

int GridCellAccessible::rowExtent() const {
    if (!isValid()) return 1;
    const TCellRange s = table_.Grid()->CellSpan(cell_.X, cell_.Y);
    return s.Bottom - s.Top + 1;
}

QStringList GridCellAccessible::actionNames() const {
    if (!isValid() || !Data()) return {};
    return {QAccessibleActionInterface::setFocusAction(), QAccessibleActionInterface::showMenuAction()};
}

void GridCellAccessible::doAction(const QString& Name) {
    if (!isValid() || !Data()) return;
    TCustomTavoGrid& g = *table_.Grid();
    // Fixed cells are not focused: the action moves to the nearest data cell, as a click does.
    TCellCoord target = cell_;
    // With one fixed column the lowest target column is 2, so the action on a cell in column 1
    // goes to column 2.
    ClampCell(target, g.FixedCols() + 1, g.FixedRows() + 1, g.ColCount() - 1, g.RowCount() - 1);
    if (Name == QAccessibleActionInterface::setFocusAction()) {
        g.MoveCurrentCell(target.X, target.Y, true);
        g.SetFocus();
    } else if (Name == QAccessibleActionInterface::showMenuAction()) {
        // A target inside the selection leaves the selection as it is, so the menu opens for all
        // of it; outside, the current cell moves there first.
        if (!CellInRange(target.X, target.Y, g.SelectedRange())) g.MoveCurrentCell(target.X, target.Y, true);
        g.PopupContextMenuAtFocus();
    }
}

QStringList GridCellAccessible::keyBindingsForAction(const QString& Name) const {
    if (Name == QAccessibleActionInterface::showMenuAction()) return {QStringLiteral("Shift+F10")};
    return {};
}

// ---------------------------------------------------------------- the factory

namespace {

// Returning null declines the object, which leaves it to Qt's other factories. A control widget
// without a peer, or one whose control is not a grid, is declined too.
QAccessibleInterface* GridAccessibleFactory(const QString& ClassName, QObject* Object) {
    if (ClassName != QLatin1String("tavo::qt::ControlWidget")) return nullptr;
    auto* widget = qobject_cast<ControlWidget*>(Object);
    if (!widget || !widget->Peer()) return nullptr;
    auto* grid = dynamic_cast<TCustomTavoGrid*>(&widget->Peer()->Control());
    return grid ? new GridAccessible(widget, *grid) : nullptr;
}

}  // namespace

void InstallGridAccessibility() {
    // The static initializer runs once however often this is called, also from several threads, so
    // the factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(GridAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace tavo::qt
