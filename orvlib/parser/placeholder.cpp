// The document reader.
