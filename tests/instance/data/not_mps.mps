This is a letter, not a model.
It has no sections at all.
