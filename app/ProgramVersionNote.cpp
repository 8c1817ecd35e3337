// The program's four version numbers as an ELF note, read as data by an installer that finds this file in its target.
#include "PluginExports.h"

extern "C" {
extern const VlmVersionNote vlmProgramVersionNote;
__attribute__((section(".note.velmor.version"), used, aligned(4)))
const VlmVersionNote vlmProgramVersionNote = {kVlmVersionNoteNameSize,
                                              kVlmVersionNoteDescSize,
                                              kVlmVersionNoteType,
                                              {'V', 'e', 'l', 'm', 'o', 'r', 0, 0},
                                              {2, 0, 0, 5}};
}
