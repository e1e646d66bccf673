#pragma once
#include "assets/settings.h"

// The three console lines of the closing, without their line breaks.
inline constexpr char closing_advert[] = "Call The Walruses BBS today!  ";
inline constexpr char closing_credit[] =
    "Intro by Wendlock and Kip Marl of Granite Rockfall Productions.";
inline constexpr char closing_contact[] = "contact info:  ";
