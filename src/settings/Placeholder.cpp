// Filled by the settings interface.
