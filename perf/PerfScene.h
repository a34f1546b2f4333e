#pragma once
// The performance subsystem's part of the main scene: the performance manager with the shipped
// quality tiers.
#include <vector>

#include "perf/PerformanceTier.h"

namespace Platform {

// Low, Medium and High, cheapest first: made for phones and for software rendering alike.
std::vector<PerformanceTier> ShippedTiers();
// Creates the "Performance" object with its manager (default tier: Medium).
void BuildPerfScene();

}  // namespace Platform
