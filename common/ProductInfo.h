#pragma once
// The product's own name, release text and web addresses, in one place. The addresses are settings of the build
// (cmake -DVELMOR_HOMEPAGE=... and the two update addresses), so a rebuild can move them without touching the code.

namespace velmor {

inline constexpr const char* kProductVersionText = "Velmor 2.0.0.5";
// The section of the update file that describes the newest release: the product word in upper case.
inline constexpr const char* kProductSection = "VELMOR";

const char* productHomePage();
const char* productUpdateAddress1();
const char* productUpdateAddress2();

} // namespace velmor
