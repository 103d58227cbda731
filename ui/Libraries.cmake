# Outside libraries of the window framework, found once for all its folders.
