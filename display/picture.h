#pragma once

// Loads the title picture's palette, uploads it, then draws the picture row by row.
void show_picture();
