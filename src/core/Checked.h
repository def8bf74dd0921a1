// A list whose indexed access is checked: an index outside 0..size-1 is
// reported as an index error (which also requests the close of the game)
// and the access falls back to element 0, or to a zeroed element when the
// list is empty, so a data error never reads outside the list.
#pragma once

#include "core/Report.h"

#include <vector>

namespace ulv {

template <class T>
class CheckedVector : public std::vector<T> {
public:
    using std::vector<T>::vector;

    T& At(long long index)
    {
        if (index >= 0 && index < static_cast<long long>(this->size())) return (*this)[static_cast<size_t>(index)];
        return Fallback(index);
    }
    const T& At(long long index) const { return const_cast<CheckedVector*>(this)->At(index); }

    bool InRange(long long index) const { return index >= 0 && index < static_cast<long long>(this->size()); }

private:
    T& Fallback(long long index)
    {
        ReportIndexError(index, static_cast<long long>(this->size()), static_cast<long long>(sizeof(T)));
        if (!this->empty()) return this->front();
        // A fresh zeroed element on every fall-back: writes to it go nowhere.
        thread_local T zero{};
        zero = T{};
        return zero;
    }
};

}  // namespace ulv
