#pragma once
// The host service callback handed to plug-ins as HostCallback of every interface record, with the document manager
// as Context: memory, the about box, block reads and writes, undo and redo recording, changes of a document's data,
// selection, view and format, temporary file names, the preview document and the message pump.
//
// Every record is checked before it is used; a record the host cannot take leaves everything as it was and answers
// Result 1.

#include <cstdint>

// Sets Result to 0 first, never throws into the plug-in; a record service with a nil record, or naming a document
// number with no open document, does nothing.
extern "C" void DispatchHostService(void* Context, int32_t Service, void** Data, int32_t* Size, int32_t* Result);
