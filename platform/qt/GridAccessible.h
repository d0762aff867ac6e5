// The grid as a screen reader sees it through Qt's accessibility framework: the grid's
// window (its ControlWidget) is a table whose cells and header cells are made only
// when a reader asks for them and kept in a bounded cache. Every answer comes from
// the plain questions of grid/access/Accessibility.h; the grid's notifier
// (grid/access/AccessEvents.h) tells this bridge what changed, and one queued call per
// burst turns its summary into Qt's accessibility events.
#pragma once

#include <QAccessibleWidget>
#include <QWidget>
#include <QObject>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

#include "grid/GridTypes.h"
#include "grid/access/AccessEvents.h"

namespace tavo {
class TCustomTavoGrid;
}

namespace tavo::qt {

class GridCellAccessible;

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface, public IAccessListener {
public:
    // Cells kept at most; lists handed out (selected cells) hold at most half of it,
    // so every interface of a list outlives the list's use.
    static constexpr size_t CacheSize = 512;
    static constexpr size_t ListLimit = CacheSize / 2;

    GridAccessible(QWidget* Window, TCustomTavoGrid& Grid);
    ~GridAccessible() override;

    TCustomTavoGrid* Grid() const { return grid_; }
    // Whether the grid's window has the keyboard focus (not its editor).
    bool WindowFocused() const { return widget()->hasFocus(); }
    // The interface of a cell in the grid's coordinates (the master of a merged
    // area); null outside the grid.
    GridCellAccessible* Cell(int32_t ACol, int32_t ARow) const;
    size_t CachedCells() const { return lru_.size(); }
    // Sends what the notifier collected now, instead of at the queued call.
    void Flush();
    // Sees every event the bridge sends, before Qt does (a log of what a reader is
    // told; Qt delivers events only while an accessibility client is active).
    std::function<void(QAccessibleEvent*)> OnEvent;

    // QAccessibleInterface
    bool isValid() const override;
    void* interface_cast(QAccessible::InterfaceType Type) override;
    QString text(QAccessible::Text T) const override;
    int childCount() const override;
    QAccessibleInterface* child(int Index) const override;
    int indexOfChild(const QAccessibleInterface* Child) const override;
    QAccessibleInterface* childAt(int X, int Y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface (table coordinates: grid cell (c + 1, r + 1))
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int Row, int Column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int Column) const override;
    QString rowDescription(int Row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int Column) const override;
    bool isRowSelected(int Row) const override;
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* Event) override;

    // IAccessListener
    void ChangesPending() override;
    void Detached() override;
    void EditorLoaded() override;

private:
    void ClearCache() const;
    void Send(QAccessibleEvent& Event);
    void Touched(uint64_t Key) const;

    TCustomTavoGrid* grid_;
    QObject context_;  // queued flushes die with the bridge
    // Cells by key (column << 32 | row), most recently used first in lru_.
    mutable std::list<uint64_t> lru_;
    struct Entry {
        QAccessible::Id id;
        std::list<uint64_t>::iterator pos;
    };
    mutable std::unordered_map<uint64_t, Entry> cells_;
};

class GridCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    GridCellAccessible(GridAccessible& Table, TCellCoord Cell) : table_(Table), cell_(Cell) {}
    TCellCoord Cell() const { return cell_; }

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_.window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return &table_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text T) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType Type) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return cell_.X - 1; }
    int rowIndex() const override { return cell_.Y - 1; }
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override { return &table_; }

    // QAccessibleActionInterface: focus the cell; open the context menu at it.
    QStringList actionNames() const override;
    void doAction(const QString& Name) override;
    QStringList keyBindingsForAction(const QString& Name) const override;

private:
    bool Data() const { return cell_.X > 0 && cell_.Y > 0; }
    GridAccessible& table_;
    TCellCoord cell_;
};

// Registers the factory that gives every grid's window a GridAccessible; once.
void InstallGridAccessibility();

}  // namespace tavo::qt
