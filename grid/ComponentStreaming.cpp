// Streaming of the published properties in the readable text form of
// platform/Streaming.h.
//
// WriteComponent: every published property whose value differs from its
// declared default, in the order of the table below, then the properties the
// grid defines in DefineProperties ("ColWidths", "RowHeights").
// ReadComponent: parse the whole text, check every name and convert every value,
// and only then assign the properties through their setters in the order
// written, so a malformed text or an unknown name changes nothing; the extent
// lists are checked against the counts they will meet, and a setter that refuses
// its value makes every earlier assignment be undone.
//
// The order of the table is the order of assignment on load: the inherited
// properties first, then the grid's own alphabetically, except that RowCount
// follows ColCount, so that FixedCols and FixedRows always meet the final counts.
// The Cell* properties come before the counts: they are written into the
// constructor's cells, and cells added by the counts take the copied defaults.
// Events are not streamed.
#include <new>
#include <optional>
#include <span>

#include "grid/TavoGrid.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

namespace {

enum class TKind { Boolean, Integer, Color, Enum, Set, String };

using Grid = TCustomTavoGrid;

struct TPublished {
    std::string_view Name;
    TKind Kind;
    std::span<const std::string_view> Names;  // identifiers by ordinal, for Enum and Set
    std::optional<int64_t> Default;           // none: always written
    int64_t (*Get)(const Grid&) = nullptr;
    void (*Set)(Grid&, int64_t) = nullptr;
    // String properties.
    std::string (*GetText)(const Grid&) = nullptr;
    void (*SetText)(Grid&, const std::string&) = nullptr;
    std::optional<std::string_view> DefaultText = std::nullopt;
};

constexpr std::string_view DataStyleNames[] = {"dsText", "dsNumber", "dsDate", "dsTime", "dsFormula"};
constexpr std::string_view AlignModeNames[] = {"taTopLeft",    "taTop",    "taTopRight",
                                               "taLeft",       "taCenter", "taRight",
                                               "taBottomLeft", "taBottom", "taBottomRight"};
constexpr std::string_view PenStyleNames[] = {"psSolid",      "psDash",  "psDot",         "psDashDot",
                                              "psDashDotDot", "psClear", "psInsideFrame"};
constexpr std::string_view FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr std::string_view BorderStyleNames[] = {"bsNone", "bsSingle"};
constexpr std::string_view ScrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr std::string_view OptionNames[] = {
    "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine",         "goRangeSelect",
    "goDrawFocusSelected", "goRowSizing", "goColSizing", "goEditing",         "goTabs",
    "goRowSelect",     "goAlwaysShowEditor", "goThumbTracking", "goFormulas"};

struct TColorName {
    std::string_view Name;
    TColor Value;
};
constexpr TColorName ColorNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clNone", clNone},
    {"clScrollBar", SystemColor(0)}, {"clBackground", SystemColor(1)}, {"clActiveCaption", SystemColor(2)},
    {"clInactiveCaption", SystemColor(3)}, {"clMenu", SystemColor(4)}, {"clWindow", SystemColor(5)},
    {"clWindowFrame", SystemColor(6)}, {"clMenuText", SystemColor(7)}, {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)}, {"clActiveBorder", SystemColor(10)}, {"clInactiveBorder", SystemColor(11)},
    {"clAppWorkSpace", SystemColor(12)}, {"clHighlight", SystemColor(13)}, {"clHighlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)}, {"clBtnShadow", SystemColor(16)}, {"clGrayText", SystemColor(17)},
    {"clBtnText", SystemColor(18)}, {"clInactiveCaptionText", SystemColor(19)},
    {"clBtnHighlight", SystemColor(20)}, {"cl3DDkShadow", SystemColor(21)}, {"cl3DLight", SystemColor(22)},
    {"clInfoText", SystemColor(23)}, {"clInfoBk", SystemColor(24)},
};

// Shorthands for the table: a property read by a getter and assigned by a setter.
#define TAVO_BOOL(name, def)                                                                          \
    TPublished{#name, TKind::Boolean, {}, def, [](const Grid& g) -> int64_t { return g.name(); }, \
               [](Grid& g, int64_t v) { g.Set##name(v != 0); }}
#define TAVO_INT(name, def)                                                                           \
    TPublished{#name, TKind::Integer, {}, def, [](const Grid& g) -> int64_t { return g.name(); }, \
               [](Grid& g, int64_t v) { g.Set##name(static_cast<int32_t>(v)); }}
#define TAVO_COLOR(name, def)                                                                       \
    TPublished{#name, TKind::Color, {}, def, [](const Grid& g) -> int64_t { return g.name(); }, \
               [](Grid& g, int64_t v) { g.Set##name(static_cast<TColor>(v)); }}
#define TAVO_ENUM(name, type, names, def)                                                          \
    TPublished{#name, TKind::Enum, names, def, [](const Grid& g) -> int64_t { return g.name(); }, \
               [](Grid& g, int64_t v) { g.Set##name(static_cast<type>(v)); }}
#define TAVO_SET(name, type, names, def)                                                          \
    TPublished{#name, TKind::Set, names, def, [](const Grid& g) -> int64_t { return g.name(); }, \
               [](Grid& g, int64_t v) { g.Set##name(static_cast<type>(v)); }}

constexpr std::optional<int64_t> Always = std::nullopt;

const std::vector<TPublished>& PublishedProperties() {
    static const std::vector<TPublished> table = {
        // The component's name and the inherited properties that carry state here.
        TPublished{"Name", TKind::String, {}, Always, nullptr, nullptr,
                   [](const Grid& g) { return g.Name.str(); }, [](Grid& g, const std::string& v) { g.Name = v; },
                   std::string_view()},
        TPublished{"Left", TKind::Integer, {}, Always, [](const Grid& g) -> int64_t { return g.Left(); },
                   [](Grid& g, int64_t v) { g.SetBounds(static_cast<int32_t>(v), g.Top(), g.Width(), g.Height()); }},
        TPublished{"Top", TKind::Integer, {}, Always, [](const Grid& g) -> int64_t { return g.Top(); },
                   [](Grid& g, int64_t v) { g.SetBounds(g.Left(), static_cast<int32_t>(v), g.Width(), g.Height()); }},
        TPublished{"Width", TKind::Integer, {}, Always, [](const Grid& g) -> int64_t { return g.Width(); },
                   [](Grid& g, int64_t v) { g.SetBounds(g.Left(), g.Top(), static_cast<int32_t>(v), g.Height()); }},
        TPublished{"Height", TKind::Integer, {}, Always, [](const Grid& g) -> int64_t { return g.Height(); },
                   [](Grid& g, int64_t v) { g.SetBounds(g.Left(), g.Top(), g.Width(), static_cast<int32_t>(v)); }},
        TAVO_COLOR(Color, clWindow),
        TAVO_BOOL(Ctl3D, true),
        TAVO_BOOL(Enabled, true),
        TPublished{"Font.Name", TKind::String, {}, Always, nullptr, nullptr,
                   [](const Grid& g) { return g.Font().Name.str(); },
                   [](Grid& g, const std::string& v) { TFont f = g.Font(); f.Name = v; g.SetFont(f); },
                   std::string_view("宋体")},
        TPublished{"Font.Size", TKind::Integer, {}, 9, [](const Grid& g) -> int64_t { return g.Font().Size; },
                   [](Grid& g, int64_t v) { TFont f = g.Font(); f.Size = static_cast<int32_t>(v); g.SetFont(f); }},
        TPublished{"Font.Color", TKind::Color, {}, clBlack, [](const Grid& g) -> int64_t { return g.Font().Color; },
                   [](Grid& g, int64_t v) { TFont f = g.Font(); f.Color = static_cast<TColor>(v); g.SetFont(f); }},
        TPublished{"Font.Style", TKind::Set, FontStyleNames, 0, [](const Grid& g) -> int64_t { return g.Font().Style; },
                   [](Grid& g, int64_t v) { TFont f = g.Font(); f.Style = static_cast<TFontStyles>(v); g.SetFont(f); }},
        TAVO_BOOL(ParentColor, false),
        TAVO_BOOL(TabStop, true),
        TAVO_BOOL(Visible, true),
        // The grid's own.
        TAVO_BOOL(AlwaysDrawFocus, false),
        TAVO_BOOL(AutoUpdate, true),
        TAVO_ENUM(BorderStyle, TBorderStyle, BorderStyleNames, bsSingle),
        TAVO_ENUM(CellDataStyle, TDataStyle, DataStyleNames, dsText),
        TAVO_ENUM(CellAlignMode, TAlignMode, AlignModeNames, taTopLeft),
        TAVO_BOOL(CellShowForeText, true),
        TAVO_BOOL(CellReadOnly, false),
        TAVO_BOOL(CellAutoWordBreak, true),
        TAVO_INT(CellLineWidth, 1),
        TAVO_ENUM(CellPenStyle, TPenStyle, PenStyleNames, psSolid),
        TAVO_BOOL(CellAllowNegative, true),
        TAVO_BOOL(CellTrailingZero, false),
        TAVO_BOOL(CellZeroNull, false),
        TAVO_BOOL(CellThousandSep, true),
        TAVO_INT(CellMaxLength, 255),
        TAVO_INT(CellIntLength, 3),
        TAVO_INT(CellDecLength, 2),
        TAVO_COLOR(CellColor, clWhite),
        TAVO_INT(CellFontSize, 9),
        TAVO_COLOR(CellFontColor, clBlack),
        TAVO_SET(CellFontStyle, TFontStyles, FontStyleNames, 0),
        TAVO_BOOL(ClearForeTextOnly, Always),
        TAVO_BOOL(clickToEdit, Always),
        TAVO_COLOR(ClientLineColor, clSilver),
        TAVO_BOOL(ClientSizeable, false),
        TAVO_INT(ColCount, 5),
        TAVO_INT(RowCount, 5),
        TAVO_INT(DefaultColWidth, 80),
        TAVO_BOOL(DefaultDrawing, true),
        TAVO_BOOL(ExternalClipboard, false),
        // Declared 30 while a new grid has 40: a grid at 30 comes back with 40.
        TAVO_INT(DefaultRowHeight, 30),
        TAVO_INT(FixedCols, 0),
        TAVO_COLOR(FixedLineColor, clBlack),
        TAVO_INT(FixedRows, 0),
        TAVO_COLOR(FocusedTitleColor, clBlack),
        TAVO_BOOL(GridCanCopyMove, true),
        TAVO_BOOL(GridCanFill, true),
        TAVO_INT(GridLineWidth, 1),
        TAVO_COLOR(HighLightColor, clBlack),
        TAVO_COLOR(HighLightTextColor, clWhite),
        TAVO_SET(Options, TTavoGridOptions, OptionNames, 31),
        TAVO_ENUM(ScrollBars, TScrollStyle, ScrollStyleNames, ssBoth),
        TAVO_BOOL(ShowColTitle, true),
        TAVO_BOOL(ShowPopup, true),
        TAVO_BOOL(ShowRowTitle, true),
        TAVO_COLOR(TitleColor, clBtnFace),
        TAVO_INT(UndoLimit, 0),
    };
    return table;
}

#undef TAVO_BOOL
#undef TAVO_INT
#undef TAVO_COLOR
#undef TAVO_ENUM
#undef TAVO_SET

const TPublished* FindPublished(std::string_view Name) {
    for (const TPublished& p : PublishedProperties())
        if (SamePropertyName(p.Name, Name)) return &p;
    return nullptr;
}

std::string ValueText(const TPublished& P, int64_t V) {
    switch (P.Kind) {
        case TKind::Boolean: return V ? "True" : "False";
        case TKind::Integer: return std::to_string(V);
        case TKind::Color:
            for (const TColorName& c : ColorNames)
                if (c.Value == V) return std::string(c.Name);
            return std::to_string(V);
        case TKind::Enum:
            if (V >= 0 && static_cast<size_t>(V) < P.Names.size()) return std::string(P.Names[static_cast<size_t>(V)]);
            return std::to_string(V);
        case TKind::Set: {
            std::string s = "[";
            bool first = true;
            for (size_t bit = 0; bit < P.Names.size(); ++bit)
                if (V & (int64_t{1} << bit)) {
                    if (!first) s += ", ";
                    s += P.Names[bit];
                    first = false;
                }
            return s + "]";
        }
        case TKind::String: break;
    }
    return {};
}

[[noreturn]] void BadValue(const TReader::Property& P, std::string_view Why) {
    throw EReadError("Line " + std::to_string(P.Line) + ": " + std::string(Why) + " for " + P.Name);
}

int64_t ToInt32(const TReader::Property& P) {
    int64_t v = TReader::ToInteger(P);
    if (v < INT32_MIN || v > INT32_MAX) BadValue(P, "integer out of range");
    return v;
}

// Converts a streamed value to what the property's setter takes; raises EReadError.
int64_t ConvertValue(const TPublished& D, const TReader::Property& P) {
    switch (D.Kind) {
        case TKind::Boolean: return TReader::ToBoolean(P) ? 1 : 0;
        case TKind::Integer: return ToInt32(P);
        case TKind::Color:
            if (P.Kind == TReader::vkIdent) {
                for (const TColorName& c : ColorNames)
                    if (SamePropertyName(c.Name, P.Value)) return c.Value;
                BadValue(P, "unknown colour " + P.Value);
            }
            // Colours are 32-bit patterns: $FF00000F is a system colour.
            {
                int64_t v = TReader::ToInteger(P);
                if (v < INT32_MIN || v > int64_t{0xFFFFFFFF}) BadValue(P, "colour out of range");
                return static_cast<int32_t>(static_cast<uint32_t>(v));
            }
        case TKind::Enum: {
            std::string ident = TReader::ToIdent(P);
            for (size_t k = 0; k < D.Names.size(); ++k)
                if (SamePropertyName(D.Names[k], ident)) return static_cast<int64_t>(k);
            BadValue(P, "unknown value " + ident);
        }
        case TKind::Set: {
            if (P.Kind == TReader::vkInteger) {
                int64_t v = TReader::ToInteger(P);
                if (v < 0 || v >= (int64_t{1} << D.Names.size())) BadValue(P, "set out of range");
                return v;
            }
            if (P.Kind != TReader::vkSet) BadValue(P, "set expected");
            int64_t bits = 0;
            for (const std::string& item : P.SetItems) {
                size_t k = 0;
                while (k < D.Names.size() && !SamePropertyName(D.Names[k], item)) ++k;
                if (k == D.Names.size()) BadValue(P, "unknown set element " + item);
                bits |= int64_t{1} << k;
            }
            return bits;
        }
        case TKind::String: break;
    }
    BadValue(P, "invalid property value");
}

// The properties a sheet file leaves to the form the grid sits on: its name and
// place, whether it is shown and reached by Tab, and the host's switches for
// repainting and for keeping an undo history.
bool PlacesTheControl(std::string_view Name) {
    constexpr std::string_view host[] = {"Name", "Left", "Top", "Width", "Height", "Visible",
                                         "Enabled", "TabStop", "AutoUpdate", "UndoLimit"};
    for (std::string_view h : host)
        if (h == Name) return true;
    return false;
}

}  // namespace

std::string TCustomTavoGrid::WriteSheetProperties() {
    TWriter writer;
    for (const TPublished& p : PublishedProperties()) {
        if (PlacesTheControl(p.Name)) continue;
        if (p.Kind == TKind::String) {
            std::string v = p.GetText(*this);
            if (!p.DefaultText || v != *p.DefaultText) writer.WriteString(p.Name, v);
            continue;
        }
        int64_t v = p.Get(*this);
        // DefaultRowHeight is declared 30 while a new grid has 40: written always,
        // so that a sheet comes back with the height it was saved with.
        if (p.Default && v == *p.Default && p.Name != "DefaultRowHeight") continue;
        writer.WriteProperty(p.Name, ValueText(p, v));
    }
    return writer.Text();
}

void TCustomTavoGrid::ReadSheetProperties(std::string_view Text) {
    TReader reader(Text);
    std::vector<const TReader::Property*> given(PublishedProperties().size(), nullptr);
    for (const TReader::Property& p : reader.Properties()) {
        const TPublished* d = FindPublished(p.Name);
        if (!d || PlacesTheControl(d->Name))
            throw EReadError("Line " + std::to_string(p.Line) + ": property " + p.Name + " is not a sheet property");
        given[static_cast<size_t>(d - PublishedProperties().data())] = &p;
    }
    // Every sheet property in the table's order, the ones the text leaves out at
    // their declared defaults, assigned by ReadComponent (all or nothing).
    TWriter full;
    for (size_t k = 0; k < PublishedProperties().size(); ++k) {
        const TPublished& d = PublishedProperties()[k];
        if (PlacesTheControl(d.Name)) continue;
        const TReader::Property* p = given[k];
        if (d.Kind == TKind::String) {
            full.WriteString(d.Name, p ? TReader::ToString(*p) : std::string(d.DefaultText.value_or("")));
            continue;
        }
        if (!p && !d.Default) continue;  // no declared default: stays as it is
        full.WriteProperty(d.Name, ValueText(d, p ? ConvertValue(d, *p) : *d.Default));
    }
    ReadComponent(full.Text());
}

std::string TCustomTavoGrid::WriteComponent() {
    TWriter writer;
    for (const TPublished& p : PublishedProperties()) {
        if (p.Kind == TKind::String) {
            std::string v = p.GetText(*this);
            if (!p.DefaultText || v != *p.DefaultText) writer.WriteString(p.Name, v);
            continue;
        }
        int64_t v = p.Get(*this);
        if (p.Default && v == *p.Default) continue;
        writer.WriteProperty(p.Name, ValueText(p, v));
    }
    TWritingFiler filer(writer);
    DefineProperties(filer);
    return writer.Text();
}

void TCustomTavoGrid::ReadComponent(std::string_view Text) {
    TReader reader(Text);
    TReadingFiler filer;
    DefineProperties(filer);

    // Check and convert everything before the first assignment.
    struct TAssignment {
        const TReader::Property* Source;
        const TPublished* Published;
        const TFiler::TReaderProc* Defined;
        int64_t Value;
        std::string Text;
    };
    std::vector<TAssignment> plan;
    // The counts in force at each point of the plan, so that the extent lists can
    // be checked against the counts they will meet.
    int64_t cols = colCount_, rows = rowCount_;
    for (const TReader::Property& p : reader.Properties()) {
        TAssignment a{&p, FindPublished(p.Name), nullptr, 0, {}};
        if (a.Published) {
            if (a.Published->Kind == TKind::String) a.Text = TReader::ToString(p);
            else a.Value = ConvertValue(*a.Published, p);
            if (a.Published->Name == "ColCount") cols = a.Value;
            if (a.Published->Name == "RowCount") rows = a.Value;
        } else if ((a.Defined = filer.Find(p.Name)) == nullptr) {
            throw EReadError("Line " + std::to_string(p.Line) + ": property " + p.Name + " does not exist");
        } else if (SamePropertyName(p.Name, "ColWidths")) {
            CheckExtentList(p, cols, false);
        } else if (SamePropertyName(p.Name, "RowHeights")) {
            CheckExtentList(p, rows, true);
        }
        plan.push_back(std::move(a));
    }

    // A setter may still refuse its value (FixedCols = -1) or run out of memory:
    // then every property assigned so far gets its old value back, in reverse
    // order, so the grid passes only through states it has already been in.
    struct TUndo {
        const TPublished* Published;
        int64_t Value;
        std::string Text;
    };
    std::vector<TUndo> undo;
    const TExtentArray oldWidths = colWidths_, oldHeights = rowHeights_;
    const TCellCoord oldCurrent = selection_.Current(), oldEnd = selection_.End(), oldTopLeft = topLeftCell_;
    const TCellRange oldRange = selection_.Range();
    const int32_t oldPixelOffset = columnPixelOffset_;
    // The records a smaller ColCount or RowCount drops are gone once the setter has
    // committed; the counts coming back bring fresh cells. So each shrink keeps a copy
    // of the band it drops, written back when the load fails.
    struct TDropped {
        TCellRange Range;
        std::vector<TCellInfo> Cells;  // column by column
    };
    std::vector<TDropped> dropped;
    auto keepDropped = [&](const TPublished& P, int64_t Value) {
        const bool cols = P.Name == "ColCount", rows = P.Name == "RowCount";
        if ((!cols && !rows) || Value >= (cols ? colCount_ : rowCount_)) return;
        const int32_t from = static_cast<int32_t>(std::max<int64_t>(Value, 2));
        TDropped d;
        d.Range = cols ? TCellRange{from, 0, colCount_ - 1, rowCount_ - 1} : TCellRange{0, from, colCount_ - 1, rowCount_ - 1};
        if (d.Range.Left > d.Range.Right || d.Range.Top > d.Range.Bottom) return;
        for (int32_t c = d.Range.Left; c <= d.Range.Right; ++c)
            for (int32_t r = d.Range.Top; r <= d.Range.Bottom; ++r) d.Cells.push_back(cellModel_->Cell(c, r));
        dropped.push_back(std::move(d));
    };
    auto rollBack = [&]() noexcept {
        try {
            for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
                if (u->Published->Kind == TKind::String) u->Published->SetText(*this, u->Text);
                else u->Published->Set(*this, u->Value);
            }
            for (auto d = dropped.rbegin(); d != dropped.rend(); ++d) {
                if (d->Range.Right >= colCount_ || d->Range.Bottom >= rowCount_) continue;
                const size_t height = static_cast<size_t>(d->Range.Bottom - d->Range.Top + 1);
                cellModel_->WriteCells(d->Range, [&](TCellInfo& Info, int32_t c, int32_t r) {
                    Info = d->Cells[static_cast<size_t>(c - d->Range.Left) * height + static_cast<size_t>(r - d->Range.Top)];
                });
            }
            colWidths_ = oldWidths;
            rowHeights_ = oldHeights;
            selection_.Assign(oldCurrent, oldEnd, oldRange);
            topLeftCell_ = oldTopLeft;
            columnPixelOffset_ = oldPixelOffset;
            AfterColWidthsChanged();
            AfterRowHeightsChanged();
            Invalidate();
        } catch (...) {
            // The old values were accepted once; nothing is left to do if one is refused now.
        }
    };
    for (const TAssignment& a : plan) {
        try {
            if (a.Published) {
                if (a.Published->Kind == TKind::String) {
                    undo.push_back({a.Published, 0, a.Published->GetText(*this)});
                    a.Published->SetText(*this, a.Text);
                } else {
                    undo.push_back({a.Published, a.Published->Get(*this), {}});
                    const size_t kept = dropped.size();
                    keepDropped(*a.Published, a.Value);
                    a.Published->Set(*this, a.Value);
                    // A setter that refused the smaller count (a merged area across
                    // it) dropped nothing.
                    if (dropped.size() > kept) {
                        const TCellRange& band = dropped.back().Range;
                        if (band.Left > 0 ? colCount_ > band.Left : rowCount_ > band.Top) dropped.pop_back();
                    }
                }
            } else {
                (*a.Defined)(*a.Source);
            }
        } catch (const EReadError&) {
            rollBack();
            throw;
        } catch (const Exception& e) {
            rollBack();
            throw EReadError("Line " + std::to_string(a.Source->Line) + ": error reading " + a.Source->Name + ": " +
                             e.Message());
        } catch (const std::bad_alloc&) {
            rollBack();
            throw EReadError("Line " + std::to_string(a.Source->Line) + ": error reading " + a.Source->Name +
                             ": out of memory");
        }
    }
}

}  // namespace tavo
