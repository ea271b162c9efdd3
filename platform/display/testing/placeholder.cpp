// Replaced by the recording display.
