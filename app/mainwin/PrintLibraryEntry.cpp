// PRINT.so: page setup and printing of the wave over the program's printer. Each entry catches everything, so no
// exception reaches the program.

#include "TPrintRecord.h"

#include "PluginExports.h"
#include "WavePrint.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace {

using namespace velmor;

// Gives the record only when data is non-null and size covers a whole TPrintRecord; anything
// smaller makes the entries report kPrintFailed.
TPrintRecord* record(void* data, int32_t size) {
    return data && size >= static_cast<int32_t>(sizeof(TPrintRecord)) ? static_cast<TPrintRecord*>(data) : nullptr;
}

QPrinter& printer(TPrintRecord& r) {
    // The printer is made on first use and stays in the record, so choices made in page setup
    // carry into the next print; printRelease deletes it later.
    if (!r.Printer) r.Printer = new QPrinter(QPrinter::HighResolution);
    return *static_cast<QPrinter*>(r.Printer);
}

// Reports kPrintDone once the setup dialog closes, whether it was accepted or not; a bad record or
// an invalid printer leaves kPrintFailed.
void printSetup(int32_t, void* data, int32_t size, int32_t* result) noexcept {
    *result = kPrintFailed;
    try {
        TPrintRecord* r = record(data, size);
        if (!r) return;
        QPrinter& p = printer(*r);
        if (!p.isValid()) return;
        QPageSetupDialog dialog(&p, r->Parent);
        dialog.setObjectName("PrinterSetupDialog");
        dialog.exec();
        *result = kPrintDone;
    } catch (...) { *result = kPrintFailed; }
}

void print(int32_t, void* data, int32_t size, int32_t* result) noexcept {
    *result = kPrintFailed;
    try {
        TPrintRecord* r = record(data, size);
        if (!r || !r->Page) return;
        QPrinter& p = printer(*r);
        {
            // The dialog lives in its own block, so it is destroyed before the wait cursor is set
            // and printing starts.
            QPrintDialog dialog(&p, r->Parent);
            dialog.setObjectName("PrintDialog");
            if (dialog.exec() != QDialog::Accepted) {
                *result = kPrintCancelled;
                return;
            }
        }
        // The copies are printed here, one page each: the driver must not repeat them.
        const int copies = std::max(p.copyCount(), 1);
        // For example, three copies chosen in the dialog reach PrintWave as 3 and the driver as 1,
        // which gives three pages rather than nine.
        p.setCopyCount(1);
        if (r->DocumentName) p.setDocName(*r->DocumentName);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); }); // also when printing throws
        *result = PrintWave(p, *r->Page, copies) ? kPrintDone : kPrintFailed;
    } catch (...) { *result = kPrintFailed; }
}

void printRelease(int32_t, void* data, int32_t, int32_t* result) noexcept {
    // Here data is the printer itself, not a record, and size is ignored.
    delete static_cast<QPrinter*>(data);
    *result = kPrintDone;
}

} // namespace

VLM_PLUGIN_ENTRIES(printSetup, print, printRelease)
