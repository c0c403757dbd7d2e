#include <algorithm>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "connectivity/connectivity.h"

namespace qn {

namespace {

// Depth-first walk over mutual links from `start`, appending in pre-order.
// A column of placeholders is as deep as it is tall, so the walk keeps its
// own stack: each frame an instance and how far its link list has been read.
void walk(const Catalogue& cat, const PiID& start, std::unordered_set<uint64_t>& marked, std::vector<PiID>& chain) {
  struct Frame {
    const std::vector<PiID>* links;
    PiID id;
    size_t next;
  };
  std::vector<Frame> stack{{&linksOf(cat, start), start, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.links->size()) {
      stack.pop_back();
      continue;
    }
    const PiID c = (*f.links)[f.next++];
    if (marked.count(instanceKey(c.p, c.i))) continue;
    const std::vector<PiID>& back = linksOf(cat, c);
    // A link listed on one side only (a part resting on a tile) joins nothing.
    if (!listsInstance(back, f.id.p, f.id.i)) continue;
    marked.insert(instanceKey(c.p, c.i));
    chain.push_back(c);
    stack.push_back({&back, c, 0});
  }
}

}  // namespace

int64_t analyzeConnectivity(RunContext& ctx, bool print, std::vector<std::vector<PiID>>& chains) {
  chains.clear();
  std::unordered_set<uint64_t> marked;
  marked.reserve(ctx.currentParts.size());
  for (const PiID& s : ctx.currentParts) {
    if (!marked.insert(instanceKey(s.p, s.i)).second) continue;
    std::vector<PiID> chain{s};
    walk(ctx.cat, s, marked, chain);
    chains.push_back(std::move(chain));
  }
  // The kept chunks: each choice the longest not yet chosen, the earliest of
  // equally long ones, which is the order of a stable sort by length. Choices
  // beyond the number of chunks find none and cost nothing.
  std::vector<size_t> order(chains.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return chains[a].size() > chains[b].size(); });
  const int64_t wanted = std::max<int64_t>(ctx.settings.connectivityChunks, 0);
  const size_t kept = static_cast<size_t>(std::min<int64_t>(wanted, static_cast<int64_t>(chains.size())));
  std::vector<bool> isKept(chains.size(), false);
  int64_t totalInChunks = 0;
  for (size_t k = 0; k < kept; ++k) {
    isKept[order[k]] = true;
    totalInChunks += static_cast<int64_t>(chains[order[k]].size());
  }
  ctx.disconnected.clear();
  for (size_t c = 0; c < chains.size(); ++c)
    if (!isKept[c]) ctx.disconnected.insert(ctx.disconnected.end(), chains[c].begin(), chains[c].end());
  if (print) {
    const size_t n = chains.size();
    sayBare(ctx, vf("\n%v %v\n", n, n == 1 ? "chunk" : "separate chunks"));
    if (totalInChunks > 0)
      sayBare(ctx, vf("%v%% connected \n%v parts disconnected\n\n",
                      totalInChunks * 100 / static_cast<int64_t>(ctx.currentParts.size()), ctx.disconnected.size()));
  }
  return static_cast<int64_t>(ctx.disconnected.size());
}

int64_t analyzeConnectivity(RunContext& ctx, bool print) {
  std::vector<std::vector<PiID>> chains;
  return analyzeConnectivity(ctx, print, chains);
}

}  // namespace qn
