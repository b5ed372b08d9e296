"""The screens a case is judged on."""
