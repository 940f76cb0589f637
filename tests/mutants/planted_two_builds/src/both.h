#pragma once

// 0 in the first build, 1 in the other.
int buildNumber();
// Only the other build's test looks at this.
int doubled(int value);
