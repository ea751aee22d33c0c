#include "KsSweepGroups.h"

#include <cstddef>

void KsConflictSets::addSet(const std::vector<int>& set) {
    items.insert(items.end(), set.begin(), set.end());
    starts.push_back(static_cast<int>(items.size()));
}

int colourItems(int itemCount, const KsConflictSets& conflicts, std::vector<int>& colour) {
    const std::size_t n = itemCount > 0 ? static_cast<std::size_t>(itemCount) : 0u;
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

    colour.assign(n, -1);
    // taken[c] == i marks colour c as used by a neighbour of item i.
    std::vector<int> taken(n + 1, -1);
    int colours = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int stamp = static_cast<int>(i);
        for (int m = memberStarts[i]; m < memberStarts[i + 1]; ++m) {
            const int s = memberSets[static_cast<std::size_t>(m)];
            for (int k = conflicts.starts[s]; k < conflicts.starts[s + 1]; ++k) {
                const int c = colour[static_cast<std::size_t>(conflicts.items[k])];
                if (c >= 0) taken[static_cast<std::size_t>(c)] = stamp;
            }
        }
        int c = 0;
        while (taken[static_cast<std::size_t>(c)] == stamp) ++c;
        colour[i] = c;
        if (c + 1 > colours) colours = c + 1;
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
