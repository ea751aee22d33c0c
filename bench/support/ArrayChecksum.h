#ifndef KS_BENCH_ARRAYCHECKSUM_H
#define KS_BENCH_ARRAYCHECKSUM_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ksbench {

// An order-sensitive hash (FNV-1a over 64-bit words) of the arrays a benchmark
// read or wrote back, to be compared with the same hash of what it generated.
class ArrayChecksum {
public:
    // How a double counts: by its bits, or rounded to whole hundredths where
    // the generated values are whole hundredths and the reference's number
    // reading can miss the nearest double by a unit in the last place.
    enum class Values { exact, hundredths };

    explicit ArrayChecksum(Values values) : m_values(values) {}

    void addWord(std::uint64_t word) { m_hash = (m_hash ^ word) * 1099511628211ULL; }

    void addValue(double x) {
        if (m_values == Values::hundredths) {
            addWord(static_cast<std::uint64_t>(std::llround(x * 100)));
        } else {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            addWord(bits);
        }
    }

    template <class T>
    void addArray(const T* data, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            if constexpr (std::is_floating_point_v<T>) {
                addValue(data[k]);
            } else {
                addWord(static_cast<std::uint64_t>(data[k]));
            }
        }
    }

    // A matrix column: its index, then the row and the value of each entry.
    void addColumn(int column, const int* rows, const double* values, int count) {
        addWord(static_cast<std::uint64_t>(column));
        for (int k = 0; k < count; ++k) {
            addWord(static_cast<std::uint64_t>(rows[k]));
            addValue(values[k]);
        }
    }

    std::uint64_t value() const { return m_hash; }

private:
    Values m_values;
    std::uint64_t m_hash = 14695981039346656037ULL;
};

}  // namespace ksbench

#endif
