#pragma once

#include <utility>

#include "control/guarded.h"

// Fills a copy of the guarded value outside its lock (a database read must not hold it), then
// hands the copy back.
template <class T, class Load>
void loadGuarded(Guarded<T>& guarded, Load load) {
    T copy = guarded.get();
    load(copy);
    guarded.set(std::move(copy));
}
