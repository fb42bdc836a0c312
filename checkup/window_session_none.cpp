// A build without a window front end: there is never a window session.
#include "checkup/window_session.h"

std::optional<int> TryRunWindowSession(CWinApp&, int, char**) { return std::nullopt; }
