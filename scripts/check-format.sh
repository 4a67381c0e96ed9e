#!/usr/bin/env bash
# Fails when a C++ file differs from what the committed .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "These files are not formatted with the committed .clang-format;" \
         "run: clang-format -i \$(git ls-files '*.cpp' '*.h')" >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files match .clang-format ($(clang-format --version))"
