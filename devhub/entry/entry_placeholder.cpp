// Replaced by the library entry.
