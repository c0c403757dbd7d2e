// Building steps: the buffered part lines in building order, grouped by stud
// direction and listed bottom-up, with "0 STEP" breaks; landscape objects last.
#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "output/output.h"

namespace qn {

namespace {

struct BufferedLine {
  std::string_view b;
  double y = 0;
};

// The pieces after each line break; the empty piece before the first one is
// dropped.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> out;
  size_t pos = text.find('\n');
  while (pos != std::string_view::npos) {
    const size_t next = text.find('\n', pos + 1);
    out.push_back(text.substr(pos + 1, next == std::string_view::npos ? std::string_view::npos : next - pos - 1));
    pos = next;
  }
  return out;
}

// The number in the fourth blank-separated field (the LDraw Y); 0 when it
// is missing or not a number.
double fourthField(std::string_view line) {
  size_t start = 0;
  for (int f = 0; f < 3; ++f) {
    const size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) return 0;
    start = blank + 1;
  }
  const size_t end = std::min(line.find(' ', start), line.size());
  double v = 0;
  const char* first = line.data() + start;
  std::from_chars(first, line.data() + end, v);
  return v;
}

void sortByKey(std::vector<BufferedLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const BufferedLine& a, const BufferedLine& b) { return a.y < b.y; });
}

// Collects the output and hands it to the file in large pieces.
class StepWriter {
 public:
  StepWriter(RunContext& ctx, int64_t perStep) : ctx_(ctx), perStep_(perStep) {}
  ~StepWriter() = default;

  // The count rule: a break after the (P - 1)-th, (2P - 1)-th, ... line.
  bool countRule() const { return perStep_ != 0 && count_ % perStep_ == perStep_ - 1; }
  void line(std::string_view text) {
    out_ += '\n';
    out_.append(text);
    ++count_;
    spill();
  }
  void stepBreak() {
    out_ += "\n0 STEP";
    spill();
  }
  void finish() {
    writeModelText(ctx_, out_);
    out_.clear();
  }

 private:
  void spill() {
    if (out_.size() >= (1u << 20)) finish();
  }
  RunContext& ctx_;
  int64_t perStep_;
  int64_t count_ = 0;
  std::string out_;
};

}  // namespace

void fileWriteInstructions(RunContext& ctx) {
  const std::vector<std::string_view> lines = linesOf(ctx.outputBuffer);
  std::vector<BufferedLine> buckets[6];
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k >= ctx.outputSNOT.size() || k >= ctx.outputRelativeY.size()) break;
    const int d = ctx.outputSNOT[k];
    if (d < 1 || d > 6) continue;
    buckets[d - 1].push_back({lines[k], ctx.outputRelativeY[k]});
  }
  for (auto& b : buckets) sortByKey(b);

  StepWriter w(ctx, ctx.settings.partsPerStep);
  // No height key takes this value (they are whole multiples of 8), so the
  // first line always closes a step of its own.
  double last = -1.452;
  for (int d : {5, 1, 2, 3, 4, 6}) {
    for (const BufferedLine& l : buckets[d - 1]) {
      w.line(l.b);
      if (w.countRule() || l.y != last) w.stepBreak();
      last = l.y;
    }
    if (!w.countRule()) w.stepBreak();
  }
  if (ctx.settings.landscape) {
    if (!w.countRule()) w.stepBreak();
    for (auto it = ctx.outputLSBuffer.rbegin(); it != ctx.outputLSBuffer.rend(); ++it) {
      std::vector<BufferedLine> object;
      for (std::string_view l : linesOf(it->b)) object.push_back({l, fourthField(l)});
      sortByKey(object);
      for (const BufferedLine& l : object) {
        w.line(l.b);
        if (w.countRule()) w.stepBreak();
      }
      if (!w.countRule()) w.stepBreak();
    }
  }
  w.finish();
}

}  // namespace qn
