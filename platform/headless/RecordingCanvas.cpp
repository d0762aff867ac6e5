#include "platform/headless/RecordingCanvas.h"

#include <algorithm>

namespace tavo::headless {

namespace {
// Code points of a UTF-8 text (bytes of invalid sequences count one each).
std::vector<std::string> Chars(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        n = std::min(n, s.size() - i);
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}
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
    op.points = {pos_, {X, Y}};
    Ops.push_back(std::move(op));
    pos_ = {X, Y};
}
void RecordingCanvas::PolyPolyline(const TPoint* Points, int32_t SegmentCount) {
    auto op = Op(TCanvasOp::PolyPolyline);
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
    op.flags = Edge | (Flags << 16);
    Ops.push_back(std::move(op));
}

int32_t RecordingCanvas::TextWidth(std::string_view Text) {
    int32_t w = 0, unit = std::max(Font.Size - 2, 1);
    for (const auto& ch : Chars(Text)) w += ch.size() == 1 ? unit : 2 * unit;
    return w;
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
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    if (!(Flags & DT_WORDBREAK) || (Flags & DT_SINGLELINE)) return paragraphs;
    std::vector<std::string> lines;
    for (const auto& para : paragraphs) {
        // Break at spaces; a word wider than the line stays whole; CJK characters
        // break anywhere.
        std::string line;
        auto chars = Chars(para);
        size_t i = 0;
        while (i < chars.size()) {
            std::string word;
            if (chars[i].size() > 1) {
                word = chars[i++];
            } else {
                while (i < chars.size() && chars[i].size() == 1 && chars[i] != " ") word += chars[i++];
                if (word.empty()) word = chars[i++];  // a space
            }
            std::string candidate = line + word;
            if (!line.empty() && TextWidth(candidate) > Width && word != " ") {
                while (!line.empty() && line.back() == ' ') line.pop_back();
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

int32_t RecordingCanvas::DrawText(std::string_view Text, TRect& R, uint32_t Flags) {
    auto lines = LayoutLines(Text, R.Width(), Flags);
    int32_t height = static_cast<int32_t>(lines.size()) * LineHeight();
    if (Flags & DT_CALCRECT) {
        int32_t w = 0;
        for (const auto& l : lines) w = std::max(w, TextWidth(l));
        R.Right = R.Left + w;
        R.Bottom = R.Top + height;
        return height;
    }
    auto op = Op(TCanvasOp::Text);
    op.rect = R;
    op.text = std::string(Text);
    op.flags = Flags;
    Ops.push_back(std::move(op));
    return height;
}

void RecordingCanvas::SetClipRect(const std::optional<TRect>& R) {
    clip_ = R;
    auto op = Op(TCanvasOp::SetClip);
    op.hasClip = R.has_value();
    if (R) op.rect = *R;
    Ops.push_back(std::move(op));
}

void RecordingCanvas::IntersectClipRect(const TRect& R) {
    TRect r = R;
    if (clip_) IntersectRect(r, *clip_, R);
    clip_ = r;
    auto op = Op(TCanvasOp::IntersectClip);
    op.rect = R;
    Ops.push_back(std::move(op));
}

}  // namespace tavo::headless
