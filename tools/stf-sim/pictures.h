// The pictures of what the module does, each drawn from a run of the module file in the stand-in
// simulator. Each returns the SVG's text, or false and why.
#pragma once

#include <string>

// The force trim's output against the stick, for three trim centres (50 trim steps down, none, 50
// up): the module is loaded once per centre, trimmed there with the simulator's trim events and
// swept through the stick's travel, and every value it sends is a point; the labels name the
// centres those values show (picture_transfer.cpp).
bool drawTransferPicture(const std::string& modulePath, std::string& svg, std::string& problem);

// A trim release as a scenario plays it: the stick, the centre the module sends, where the
// simulator's elevator stands, which stick events the module sent or held, and the event at which
// it sends again (picture_release.cpp).
bool drawReleasePicture(const std::string& modulePath, const std::string& scenario,
                        std::string& svg, std::string& problem);

// A flight's cockpit switches and the simulator systems that follow them, line by line of a
// scenario, with the key events that brought each system into line (picture_systems.cpp).
bool drawSystemsPicture(const std::string& modulePath, const std::string& scenario,
                        std::string& svg, std::string& problem);
