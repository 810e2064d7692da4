// Placeholder until the roster lands.
