# Writes the notice that sits beside the FM emulator's licence wherever the
# emulator is carried (CARRIER: page or windows): which of its files are
# carried, their copyright lines and licence.
file(STRINGS ${FM_DIR}/adplug/nukedopl.c nuked_copyright REGEX "Copyright")
file(STRINGS ${FM_DIR}/adplug/nemuopl.cpp wrapper_copyright REGEX "Copyright")
string(JOIN "\n" nuked_lines ${nuked_copyright})
string(JOIN "\n" wrapper_lines ${wrapper_copyright})
if(CARRIER STREQUAL "page")
  set(carried "The sound of this page is made by the Nuked OPL3 FM emulator and its AdPlug
wrapper (nukedopl.c, nemuopl.cpp), compiled from Debian's source package of
AdPlug into intro.wasm and fm-chip.wasm. They are free software under the GNU
Lesser General Public License, version 2.1 or later; its text is in")
elseif(CARRIER STREQUAL "windows")
  set(carried "The sound of walruses-intro.exe, walruses-intro.com, intro-record.exe and
hsc-render.exe is made by the Nuked OPL3 FM emulator and its AdPlug wrapper
(nukedopl.c, nemuopl.cpp), compiled from Debian's source package of AdPlug
and linked into each program. They are free software under the GNU Lesser
General Public License, version 2.1 or later; its text is in")
else()
  message(FATAL_ERROR "CARRIER must be page or windows, not '${CARRIER}'")
endif()
file(WRITE ${OUT} "${carried}
fm-emulator-COPYING.txt beside this file, and the source is Debian's package
\"adplug\", which `apt-get source adplug` fetches.

nukedopl.c:
${nuked_lines}

nemuopl.cpp:
${wrapper_lines}
")
