#pragma once

namespace qm {

// Starts curl's and GMime's global state once per run, on the first call from
// any thread; later calls return at once. Every mail transport calls it before
// it uses either library.
void startMailLibraries();

}  // namespace qm
