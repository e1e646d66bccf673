#include "messages.h"

#include "assets/messages.h"
#include "display/screen.h"
#include "display/text.h"
#include "show_state.h"

void set_message_colours() {}  // TODO
void line_change() { ++message_index; }  // TODO
void cross_fade_step() {}  // TODO
