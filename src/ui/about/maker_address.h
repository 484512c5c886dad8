// The program's web address, shown on the Battle page and in the About text.
#pragma once

inline constexpr char kMakerWebAddress[] = "https://quelmar-editors.example/";
