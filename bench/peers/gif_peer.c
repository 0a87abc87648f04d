/* The peer of gif_bench: every frame of every file read with giflib
 * (DGifSlurp) and expanded to 24-bit pixels through its colour map, the
 * frame's own or else the screen's, into one buffer of the largest frame.
 * Prints a sum of sampled pixel bytes, so that no work can be left out. */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    unsigned long long sum = 0;
    unsigned char* rgb = NULL;
    size_t capacity = 0;
    for (int i = 1; i < argc; ++i) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(argv[i], &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            fprintf(stderr, "%s: %s\n", argv[i], GifErrorString(gif ? gif->Error : error));
            return 1;
        }
        for (int f = 0; f < gif->ImageCount; ++f) {
            const SavedImage* image = &gif->SavedImages[f];
            const ColorMapObject* map = image->ImageDesc.ColorMap ? image->ImageDesc.ColorMap : gif->SColorMap;
            const size_t n = (size_t)image->ImageDesc.Width * (size_t)image->ImageDesc.Height;
            if (!map || !image->RasterBits)
                return 1;
            if (3 * n > capacity) {
                free(rgb);
                capacity = 3 * n;
                rgb = malloc(capacity);
                if (!rgb)
                    return 1;
            }
            const GifColorType* colors = map->Colors;
            const int count = map->ColorCount;
            const GifByteType* index = image->RasterBits;
            for (size_t p = 0; p < n; ++p) {
                GifColorType c = index[p] < count ? colors[index[p]] : colors[0];
                rgb[3 * p] = c.Red;
                rgb[3 * p + 1] = c.Green;
                rgb[3 * p + 2] = c.Blue;
            }
            sum += rgb[0] + rgb[3 * (n / 2)] + rgb[3 * n - 1];
        }
        DGifCloseFile(gif, &error);
    }
    free(rgb);
    printf("%llu\n", sum);
    return 0;
}
