// The interface languages by the names the settings file keeps and the window's selector shows.
#pragma once

#include <array>
#include <string_view>

namespace kotrel {

// In selector order.
inline constexpr std::array<std::string_view, 3> INTERFACE_LANGUAGE_NAMES = {"English", "VietNam",
                                                                             "China"};

}  // namespace kotrel
