#!/bin/sh
# Makes the real-document fixtures in tests/fixtures/documents/ again from
# their sources in tests/fixtures/documents/sources/. Needs TeX (latex,
# dvips with metafont for the PK fonts, hyperref, TikZ) and groff with its
# pdfmark macros; the tests read the committed PostScript and need neither.
#   Debian: apt install texlive-latex-base texlive-latex-recommended texlive-pictures groff
#   macOS:  brew install --cask mactex-no-gui; brew install groff
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
documents=$here/tests/fixtures/documents
work=$(mktemp -d "${TMPDIR:-/tmp}/pagora-fixtures.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$documents"/sources/* "$work"/
cd "$work"
for name in latex-hyperref-tikz latex-bitmap-fonts; do
    # Twice: the second run has the references and bookmarks of the first.
    latex -interaction=nonstopmode "$name.tex" >/dev/null
    latex -interaction=nonstopmode "$name.tex" >/dev/null
done
dvips -q latex-hyperref-tikz.dvi -o "$documents/latex-hyperref-tikz.ps"
dvips -q -Ppk -D 300 latex-bitmap-fonts.dvi -o "$documents/latex-bitmap-fonts.ps"
groff -Tps -man groff-bookmarks.man > "$documents/groff-bookmarks.ps"
echo "made again in $documents"
