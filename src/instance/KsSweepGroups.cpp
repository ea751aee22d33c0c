#include "KsSweepGroups.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

void KsConflictSets::addSet(const std::vector<int>& set) {
    items.insert(items.end(), set.begin(), set.end());
    starts.push_back(static_cast<int>(items.size()));
}

namespace {

// Greedy colouring in the order given: each item takes the smallest colour
// that no item sharing a set with it has yet.
int colourInOrder(const std::vector<int>& order, const KsConflictSets& conflicts, const std::vector<int>& memberStarts,
                  const std::vector<int>& memberSets, std::vector<int>& colour) {
    const std::size_t n = order.size();
    colour.assign(n, -1);
    // taken[c] == i marks colour c as used by a neighbour of item i.
    std::vector<int> taken(n + 1, -1);
    int colours = 0;
    for (int item : order) {
        const std::size_t i = static_cast<std::size_t>(item);
        for (int m = memberStarts[i]; m < memberStarts[i + 1]; ++m) {
            const int s = memberSets[static_cast<std::size_t>(m)];
            for (int k = conflicts.starts[s]; k < conflicts.starts[s + 1]; ++k) {
                const int c = colour[static_cast<std::size_t>(conflicts.items[k])];
                if (c >= 0) taken[static_cast<std::size_t>(c)] = item;
            }
        }
        int c = 0;
        while (taken[static_cast<std::size_t>(c)] == item) ++c;
        colour[i] = c;
        colours = std::max(colours, c + 1);
    }
    return colours;
}

}  // namespace

// Then rounds of recolouring with the colour classes taken one after
// another: such an order never needs more colours and often fewer, the
// classes in reverse order and, every other round, in a shuffled order
// (fixed, so that the groups are the same at every run). That finds the
// fewest colours where a band of rows closes into a ring, for instance. No
// colouring needs fewer colours than the largest set has items, so the
// rounds stop there, and where the work limit would be passed.
int colourItems(int itemCount, const KsConflictSets& conflicts, std::vector<int>& colour, double workLimit) {
    const std::size_t n = itemCount > 0 ? static_cast<std::size_t>(itemCount) : 0u;
    double passWork = 0.0;
    std::size_t largestSet = 0;
    for (int s = 0; s < conflicts.setCount(); ++s) {
        const std::size_t size = static_cast<std::size_t>(conflicts.starts[s + 1] - conflicts.starts[s]);
        passWork += static_cast<double>(size) * static_cast<double>(size);
        largestSet = std::max(largestSet, size);
    }
    if (largestSet >= n || passWork > workLimit) {
        colour.resize(n);
        for (std::size_t i = 0; i < n; ++i) colour[i] = static_cast<int>(i);
        return static_cast<int>(n);
    }
    const int fewestPossible = static_cast<int>(std::max<std::size_t>(largestSet, 1));
    // The sets each item belongs to, in compressed form.
    std::vector<int> memberStarts(n + 1, 0);
    for (int item : conflicts.items) ++memberStarts[static_cast<std::size_t>(item) + 1];
    for (std::size_t i = 0; i < n; ++i) memberStarts[i + 1] += memberStarts[i];
    std::vector<int> memberSets(conflicts.items.size());
    std::vector<int> next(memberStarts.begin(), memberStarts.end() - 1);
    for (int s = 0; s < conflicts.setCount(); ++s) {
        for (int k = conflicts.starts[s]; k < conflicts.starts[s + 1]; ++k) {
            memberSets[static_cast<std::size_t>(next[static_cast<std::size_t>(conflicts.items[k])]++)] = s;
        }
    }

    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    int colours = colourInOrder(order, conflicts, memberStarts, memberSets, colour);
    std::vector<int> current = colour;
    int currentColours = colours;
    std::vector<int> classes;
    std::vector<std::vector<int>> members;
    std::uint64_t state = 1;
    for (int round = 0; round < 8 && colours > fewestPossible && (round + 2) * passWork <= workLimit; ++round) {
        classes.resize(static_cast<std::size_t>(currentColours));
        for (int c = 0; c < currentColours; ++c) classes[static_cast<std::size_t>(c)] = currentColours - 1 - c;
        if (round % 2 == 1) {
            for (std::size_t i = classes.size(); i-- > 1;) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                std::swap(classes[i], classes[static_cast<std::size_t>((state >> 33) % (i + 1))]);
            }
        }
        members.assign(static_cast<std::size_t>(currentColours), {});
        for (std::size_t i = 0; i < n; ++i) members[static_cast<std::size_t>(current[i])].push_back(static_cast<int>(i));
        order.clear();
        for (int c : classes) order.insert(order.end(), members[static_cast<std::size_t>(c)].begin(), members[static_cast<std::size_t>(c)].end());
        std::vector<int> again;
        currentColours = colourInOrder(order, conflicts, memberStarts, memberSets, again);
        current.swap(again);
        if (currentColours < colours) {
            colours = currentColours;
            colour = current;
        }
    }
    return colours;
}

KsSweepGroups groupByColour(const std::vector<int>& colour, int colourCount, const std::vector<KsSweepRead>& reads) {
    const std::size_t groups = colourCount > 0 ? static_cast<std::size_t>(colourCount) : 0u;
    KsSweepGroups g;
    g.seedStarts.assign(groups + 1, 0);
    for (int c : colour) ++g.seedStarts[static_cast<std::size_t>(c) + 1];
    for (std::size_t c = 0; c < groups; ++c) g.seedStarts[c + 1] += g.seedStarts[c];
    g.seeds.resize(colour.size());
    std::vector<int> next(g.seedStarts.begin(), g.seedStarts.end() - 1);
    for (std::size_t i = 0; i < colour.size(); ++i) {
        g.seeds[static_cast<std::size_t>(next[static_cast<std::size_t>(colour[i])]++)] = static_cast<int>(i);
    }

    g.readStarts.assign(groups + 1, 0);
    for (const KsSweepRead& r : reads) ++g.readStarts[static_cast<std::size_t>(r.group) + 1];
    for (std::size_t c = 0; c < groups; ++c) g.readStarts[c + 1] += g.readStarts[c];
    g.targets.resize(reads.size());
    g.sources.resize(reads.size());
    next.assign(g.readStarts.begin(), g.readStarts.end() - 1);
    for (const KsSweepRead& r : reads) {
        const std::size_t k = static_cast<std::size_t>(next[static_cast<std::size_t>(r.group)]++);
        g.targets[k] = r.target;
        g.sources[k] = r.source;
    }
    return g;
}
