#!/usr/bin/env bash
# Prints the KOTREL_WERROR setting the build scripts configure with: ON in CI (CI=true), where every
# build must stay warning-free; OFF for a developer's build. Always given explicitly, so a build
# folder configured once in CI mode does not keep it.
case "${CI:-}" in
  true | TRUE | True | 1 | yes | YES | on | ON) echo ON ;;
  *) echo OFF ;;
esac
