"""The placeholder asset pack: manifest reading and the makers of each kind."""
