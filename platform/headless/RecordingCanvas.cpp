/*
 * Turns each drawing call into a TCanvasOp appended to Ops, so a test can read back what was
 * painted, in order, with the pen, brush, font and clip then in force. Nothing is rasterized: text
 * sizes come from arithmetic on the font size alone. TextWidth and LayoutLines share one character
 * unit, so measured and wrapped text agree, and DrawText builds its height and its calculated
 * rectangle on both. The current position and the clip are the only state kept between calls
 * besides the public pen, brush and font.
 */
#include "platform/headless/RecordingCanvas.h"

#include <algorithm>

namespace tavo::headless {

namespace {
// Removes the mnemonic marks: a doubled ampersand becomes one, a lone one is dropped, even at the
// end. "Save && &Exit" becomes "Save & Exit".
std::string StripPrefixes(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}
}  // namespace

TCanvasOp RecordingCanvas::Op(TCanvasOp::Kind k) const {
    // The initializer is positional, so it must follow the field order of TCanvasOp. Pen, brush
    // and font are copied, so later changes to them leave recorded operations alone.
    TCanvasOp op{k, {}, {}, Pen, Brush, Font, {}, 0, false, clip_};
    return op;
}

void RecordingCanvas::FillRect(const TRect& R) {
    auto op = Op(TCanvasOp::FillRect);
    op.rect = R;
    Ops.push_back(std::move(op));
}
void RecordingCanvas::MoveTo(int32_t X, int32_t Y) {
    pos_ = {X, Y};
    auto op = Op(TCanvasOp::MoveTo);
    op.points = {pos_};
    Ops.push_back(std::move(op));
}
void RecordingCanvas::LineTo(int32_t X, int32_t Y) {
    auto op = Op(TCanvasOp::LineTo);
    // Records the start as well as the end, so the operation can be read without the MoveTo before
    // it; pos_ may move only after this.
    op.points = {pos_, {X, Y}};
    Ops.push_back(std::move(op));
    pos_ = {X, Y};
}
void RecordingCanvas::PolyPolyline(const TPoint* Points, int32_t SegmentCount) {
    auto op = Op(TCanvasOp::PolyPolyline);
    // Each segment takes two points; a negative count records an operation without points.
    op.points.assign(Points, Points + 2 * std::max(SegmentCount, 0));
    Ops.push_back(std::move(op));
}
void RecordingCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    auto op = Op(TCanvasOp::Rectangle);
    op.rect = {X1, Y1, X2, Y2};
    Ops.push_back(std::move(op));
}
void RecordingCanvas::DrawFocusRect(const TRect& R) {
    auto op = Op(TCanvasOp::FocusRect);
    op.rect = R;
    Ops.push_back(std::move(op));
}
void RecordingCanvas::DrawEdge(const TRect& R, uint32_t Edge, uint32_t Flags) {
    auto op = Op(TCanvasOp::Edge);
    op.rect = R;
    // Packs both values into one field: Edge 5 with Flags 15 gives 0x000F0005. Edge has to fit in
    // the low 16 bits to be read back.
    op.flags = Edge | (Flags << 16);
    Ops.push_back(std::move(op));
}

namespace {
// The size the metrics use: bounded, by its magnitude.
int64_t MetricSize(int32_t Size) {
    int64_t s = BoundFontSize(Size);
    return s < 0 ? -s : s;
}
int32_t Saturated(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }
// Bytes of the UTF-8 sequence that starts with C (an invalid byte counts one).
size_t SequenceLength(unsigned char C) { return C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 1; }
}  // namespace

int64_t RecordingCanvas::CharUnit() const { return std::max<int64_t>(MetricSize(Font.Size) - 2, 1); }
int32_t RecordingCanvas::LineHeight() const { return Saturated(MetricSize(Font.Size) + 5); }

int32_t RecordingCanvas::TextWidth(std::string_view Text) {
    int64_t w = 0;
    const int64_t unit = CharUnit();
    for (size_t i = 0; i < Text.size();) {
        // A sequence cut off by the end of the text is shortened to the bytes left, so i never
        // passes the end. At size 9, "A宋" measures 7 + 14 = 21.
        size_t n = std::min(SequenceLength(static_cast<unsigned char>(Text[i])), Text.size() - i);
        w += n == 1 ? unit : 2 * unit;
        i += n;
    }
    return Saturated(w);
}
int32_t RecordingCanvas::TextHeight(std::string_view) { return LineHeight(); }

std::vector<std::string> RecordingCanvas::LayoutLines(std::string_view Text, int32_t Width, uint32_t Flags) {
    std::string text = (Flags & DT_NOPREFIX) ? std::string(Text) : StripPrefixes(Text);
    std::vector<std::string> paragraphs;
    if (Flags & DT_SINGLELINE) {
        paragraphs.push_back(text);
    } else {
        size_t start = 0;
        for (;;) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            paragraphs.push_back(line);
            // Text that ends in a line feed yields a last empty line: "a\n" gives "a" and "".
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    // DT_SINGLELINE wins over DT_WORDBREAK.
    if (!(Flags & DT_WORDBREAK) || (Flags & DT_SINGLELINE)) return paragraphs;
    // Break at spaces; a word wider than the line stays whole; CJK characters
    // break anywhere. The width of the line so far is kept as a running sum
    // (each piece is measured once), so the layout is linear in the text.
    const int64_t unit = CharUnit();
    std::vector<std::string> lines;
    for (const auto& para : paragraphs) {
        std::string line;
        int64_t lineWidth = 0;
        size_t i = 0;
        while (i < para.size()) {
            // The next piece: one character outside ASCII, one space, or a run
            // of other single-byte characters.
            size_t n = std::min(SequenceLength(static_cast<unsigned char>(para[i])), para.size() - i);
            size_t end = i + n;
            int64_t pieceWidth = n == 1 ? unit : 2 * unit;
            if (n == 1 && para[i] != ' ') {
                while (end < para.size() && para[end] != ' ' &&
                       std::min(SequenceLength(static_cast<unsigned char>(para[end])), para.size() - end) == 1) {
                    ++end;
                    pieceWidth += unit;
                }
            }
            std::string_view piece(para.data() + i, end - i);
            i = end;
            // A space never starts a new line; it may overhang the width and is trimmed at the
            // break. At size 9 and width 30, "ab cd ef" reaches 21 after "ab ", and "cd" would
            // make 35, so the result is "ab", "cd", "ef".
            if (!line.empty() && lineWidth + pieceWidth > Width && piece != " ") {
                // The line ends before this piece, without its trailing blanks.
                size_t kept = line.find_last_not_of(' ');
                line.resize(kept == std::string::npos ? 0 : kept + 1);
                lines.push_back(std::move(line));
                line.assign(piece);
                lineWidth = pieceWidth;
            } else {
                line += piece;
                lineWidth += pieceWidth;
            }
        }
        // Also runs for an empty paragraph, which keeps its blank line and its height.
        lines.push_back(std::move(line));
    }
    return lines;
}

int32_t RecordingCanvas::DrawText(std::string_view Text, TRect& R, uint32_t Flags) {
    auto lines = LayoutLines(Text, Saturated(int64_t{R.Right} - R.Left), Flags);
    const int32_t height = Saturated(static_cast<int64_t>(lines.size()) * LineHeight());
    // Measuring only: R grows or shrinks to the widest line and the total height, and no operation
    // is recorded.
    if (Flags & DT_CALCRECT) {
        int32_t w = 0;
        for (const auto& l : lines) w = std::max(w, TextWidth(l));
        R.Right = Saturated(int64_t{R.Left} + w);
        R.Bottom = Saturated(int64_t{R.Top} + height);
        return height;
    }
    auto op = Op(TCanvasOp::Text);
    op.rect = R;
    // The text is kept as passed, with prefixes and unwrapped, so tests compare it with the
    // caller's string.
    op.text = std::string(Text);
    op.flags = Flags;
    Ops.push_back(std::move(op));
    return height;
}

void RecordingCanvas::SetClipRect(const std::optional<TRect>& R) {
    // Set before Op is called, so the recorded operation carries the new clip, not the one it
    // replaces.
    clip_ = R;
    auto op = Op(TCanvasOp::SetClip);
    op.hasClip = R.has_value();
    if (R) op.rect = *R;
    Ops.push_back(std::move(op));
}

void RecordingCanvas::IntersectClipRect(const TRect& R) {
    TRect r = R;
    // Without a clip, R itself becomes the clip. The operation's rect keeps R as passed, while its
    // clip field holds the intersection.
    if (clip_) IntersectRect(r, *clip_, R);
    clip_ = r;
    auto op = Op(TCanvasOp::IntersectClip);
    op.rect = R;
    Ops.push_back(std::move(op));
}

}  // namespace tavo::headless
