// Numbers as text for people: the shortest form that reads back as the same double.
#pragma once

#include <string>

std::string formatNumber(double value);
