#pragma once

// What every setter of the hub returns when the database refused its store (nothing changed),
// and only then: its other refusals have other results.
inline constexpr int kNotStored = -2;
