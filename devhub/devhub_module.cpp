// The shared library's own part: nothing happens when it is loaded or
// unloaded, so no object exists before the first call of the export. Its
// code is the whole of devhub_internal.
