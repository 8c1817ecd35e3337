#pragma once
// The host service callback handed to plug-ins as HostCallback of every interface record, with the document manager
// as Context. For now it answers what the I/O plug-ins need to open and save: memory (hsGetMem, hsFreeMem,
// hsReallocMem), hsShowAbout, hsReadBlock, hsNotifyFileExtraInformation and hsProcessMessages. Every other code
// does nothing yet; the services of processing plug-ins join here.

#include <cstdint>

// Sets Result to 0 first, never throws into the plug-in; a record service with a nil record, or naming a document
// number with no open document, does nothing.
extern "C" void DispatchHostService(void* Context, int32_t Service, void** Data, int32_t* Size, int32_t* Result);
