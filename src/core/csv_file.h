// A table read from a comma-separated file: one row per line, the first line sets the number of columns.
#pragma once
#include <string>
#include <vector>

class cCSVFile
{
public:
    // Reads the file (a program path); a file that cannot be read gives a table without rows or columns.
    explicit cCSVFile(const char* path);
    virtual ~cCSVFile();
    cCSVFile(const cCSVFile&) = delete;
    cCSVFile& operator=(const cCSVFile&) = delete;

    int GetRows() const { return rows; }
    int GetColumns() const { return columns; }
    // The text of a cell; "" outside the table.
    const char* GetCell(int column, int row) const;

protected:
    int rows = 0;
    int columns = 0;
    // cells[row][column]; a row holds only the fields its line has (at most columns), the rest read as empty.
    std::vector<std::vector<std::string>> cells;
};
