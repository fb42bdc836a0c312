// Replaced by the kernel-streaming service.
