# The one frame of the show that stands for it in pictures: the web page's
# link preview, the release's screenshot and docs/screenshot.png. The board's
# name is in the band at full brightness and the four balls are all on black
# at the screen's edges, none over the lettering or the number.
set(showcase_retrace 638)
math(EXPR showcase_key "${showcase_retrace} + 1")
