#pragma once

// Takes the key, fades music and screen to black, returns to text mode,
// prints the three closing lines and ends the process with status 1.
[[noreturn]] void closing();
