#pragma once
// The whole show, from the switch to graphics mode to the end of the process.
[[noreturn]] void intro_main();

// set_video_mode(0x13), then the music.
void start_graphics();
