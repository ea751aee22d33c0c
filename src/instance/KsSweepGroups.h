#ifndef KS_INSTANCE_KSSWEEPGROUPS_H
#define KS_INSTANCE_KSSWEEPGROUPS_H

#include <limits>
#include <vector>

// Derivative sweeps that carry several unit directions (or unit weights) at
// once. The seeds of one group never meet in a conflict set (a Jacobian row,
// a Hessian row), so each value read after the group's sweep belongs to
// exactly one seed and needs no recovery.
struct KsSweepGroups {
    // Group g seeds seeds[seedStarts[g] .. seedStarts[g+1]) with 1 and, after
    // its sweep, sets target[k] from result[source[k]] for k in
    // readStarts[g] .. readStarts[g+1].
    std::vector<int> seedStarts;
    std::vector<int> seeds;
    std::vector<int> readStarts;
    std::vector<int> targets;
    std::vector<int> sources;

    int groupCount() const { return seedStarts.empty() ? 0 : static_cast<int>(seedStarts.size()) - 1; }
};

// Conflict sets in compressed form: set s holds items[starts[s] .. starts[s+1]).
struct KsConflictSets {
    std::vector<int> starts{0};
    std::vector<int> items;

    void addSet(const std::vector<int>& set);
    int setCount() const { return static_cast<int>(starts.size()) - 1; }
};

// Colours items 0..itemCount-1 in order, each with the smallest colour that
// no item sharing a conflict set with it has yet. Returns the number of
// colours; colour[i] is item i's. A pass costs the sum over the sets of their
// size squared; when one pass would cost more than workLimit, or when one set
// holds every item (so that no two items can share a colour), each item
// gets a colour of its own without any pass.
int colourItems(int itemCount, const KsConflictSets& conflicts, std::vector<int>& colour,
                double workLimit = std::numeric_limits<double>::infinity());

// One read: after the sweep of group `group`, target <- result[source].
struct KsSweepRead {
    int group;
    int target;
    int source;
};

// The groups of a colouring: group c seeds the items of colour c, in
// increasing order, and makes the reads given for it.
KsSweepGroups groupByColour(const std::vector<int>& colour, int colourCount, const std::vector<KsSweepRead>& reads);

#endif
