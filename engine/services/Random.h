#pragma once
// The one shared random generator. Everything random in the game draws from
// it, so a seed replays a run exactly. It is a PCG32 of our own, giving the
// same sequence on every platform and standard library.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

class Random {
public:
    static Random& shared();

    Random() { seed(1); }
    void seed(uint32_t value);
    // The whole state, so a run can be put back where another one stood.
    uint64_t getState() const { return state; }
    void setState(uint64_t value) { state = value; }

    uint32_t raw();
    // In [0,1), with 24 bits of resolution.
    float uniform();
    // Both ends included; the ends may come in either order.
    int intInclusive(int lo, int hi);

    // Fisher-Yates: every order equally likely, one draw per element.
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::size_t j = static_cast<std::size_t>(below(static_cast<uint32_t>(i)));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }

private:
    // Uniform in [0, bound), bound > 0, without modulo bias.
    uint32_t below(uint32_t bound);

    uint64_t state = 0;
};

}  // namespace eng
