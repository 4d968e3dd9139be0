// Filled in by the graph model.
